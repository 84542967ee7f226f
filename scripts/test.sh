#!/usr/bin/env bash
# Installs what is missing, builds the release preset (benchmarks too, so they cannot rot) and
# runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/deps.sh

warnings=OFF
if [[ "${CI:-}" == "true" ]]; then
  warnings=ON
fi
jobs=$(nproc)

cmake --preset release -DMB_WARNINGS_AS_ERRORS="$warnings" -DMB_BUILD_TESTS=ON -DMB_BUILD_BENCH=ON
cmake --build --preset release -j "$jobs"
ctest --preset release --output-on-failure -j "$jobs"
