#!/usr/bin/env bash
# Renews the golden pictures in tests/golden/ from the current render, for a change to the
# picture that is meant: builds the release preset, renders each golden shot through the runner
# (the golden tests with MB_UPDATE_GOLDEN=1) and shows what changed. Review the new pictures
# (git diff --stat tests/golden; open them) before committing them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/deps.sh
jobs=$(nproc)
cmake --preset release -DMB_BUILD_TESTS=ON >/dev/null
cmake --build --preset release -j "$jobs" --target app_tests merge-board merge-board-tool
mkdir -p tests/golden
SDL_VIDEODRIVER=dummy MB_UPDATE_GOLDEN=1 build/release/tests/app_tests --gtest_filter='GameScene/GoldenShot.*' \
  --gtest_brief=1
git status --short -- tests/golden
