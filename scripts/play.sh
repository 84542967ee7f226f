#!/usr/bin/env bash
# Installs what a player needs, builds the game (Release, without tests) and starts it in a window;
# its arguments go to the game (see --help). On a machine without a display it says so and
# instead plays a short demo input offscreen, saves a screenshot and prints where it is; the
# arguments are passed on there too. Safe to run again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/deps.sh player

# A player's build never stops on a compiler warning; CI turns them into errors itself. It has a
# folder of its own, so it needs no test libraries and leaves the developers' build/release alone.
build=build/play
cmake --preset release -B "$build" -DMB_WARNINGS_AS_ERRORS=OFF -DMB_BUILD_TESTS=OFF -DMB_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target merge-board

runner=$build/app/merge-board

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "play.sh: no display here (DISPLAY and WAYLAND_DISPLAY are empty), so no window can open."
  if [[ $# -gt 0 ]]; then
    # The player's own options, offscreen unless they chose a mode themselves.
    mode=(--offscreen)
    for word in "$@"; do
      if [[ "$word" == --offscreen || "$word" == --headless || "$word" == -h || "$word" == --help ]]; then
        mode=()
      fi
    done
    echo "play.sh: running the game with your options and no window."
    exec "$runner" "${mode[@]}" "$@"
  fi
  screenshot=$build/screenshot.png
  echo "play.sh: playing a short demo input offscreen instead."
  "$runner" --offscreen --seed 7 --replay content/scripts/demo.txt --screenshot "$screenshot" \
    --dump-state "$build/state.json" --data-dir "$build/play-data"
  echo "play.sh: screenshot of the last frame: $(pwd)/$screenshot"
  exit 0
fi

exec "$runner" "$@"
