#!/usr/bin/env bash
# Measures what the window game costs while nobody touches it: the game's own CPU time (user and
# system, from /proc/PID/stat) over a stretch of seconds after it has settled, in a real window on
# a virtual X display (Xvfb), with SDL's software renderer and with its OpenGL renderer (Mesa's
# software rasterizer under Xvfb), once with the starting board and once with a full board.
#
#   bash scripts/idle-cpu.sh [RUNNER]        RUNNER defaults to build/release/app/merge-board
#
# Environment: SETTLE (seconds before measuring, default 3), SPAN (seconds measured, default 20).
# The target is at most 1% of one core: 0.2 s of CPU in 20 s. Prints one line per case and exits 1
# when a case is over the target or the game did not run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

runner=${1:-build/release/app/merge-board}
settle=${SETTLE:-3}
span=${SPAN:-20}
if [[ ! -x "$runner" ]]; then
  echo "idle-cpu.sh: no runner at '$runner' (build it with cmake --build --preset release)" >&2
  exit 2
fi
for tool in Xvfb jq; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "idle-cpu.sh: $tool is missing (bash scripts/deps.sh installs it)" >&2
    exit 2
  fi
done

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
  echo "idle-cpu.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"

# A saved game whose board is full: every free tile of the starting board gets an item, placed by
# a headless run that keeps its progress in a data folder of its own.
mkdir -p "$work/full" "$work/start"
"$runner" --headless --seed 1 --frames 2 --data-dir "$work/start" --dump-state "$work/board.json" 2>/dev/null
jq -r '[.chests[].types[]] as $types | [.board.tiles[] | select(.occupied | not)] | to_entries[] |
       "spawn \($types[.key % ($types | length)]) 1 \(.value.x) \(.value.y)"' "$work/board.json" >"$work/fill.txt"
echo "wait 2" >>"$work/fill.txt"
"$runner" --headless --seed 1 --continue --data-dir "$work/full" --replay "$work/fill.txt" \
  --dump-state "$work/full.json" 2>/dev/null
if [[ $(jq '[.board.tiles[] | select(.occupied | not)] | length' "$work/full.json") != 0 ]]; then
  echo "idle-cpu.sh: the prepared board is not full" >&2
  exit 1
fi

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

status=0
for board in start full; do
  for driver in software opengl; do
    data="$work/run-$board-$driver"
    rm -rf "$data"
    if [[ $board == full ]]; then
      cp -r "$work/full" "$data"
    else
      mkdir -p "$data"
    fi
    SDL_RENDER_DRIVER=$driver "$runner" --data-dir "$data" >"$work/game.log" 2>&1 &
    game_pid=$!
    sleep "$settle"
    if ! kill -0 "$game_pid" 2>/dev/null; then
      echo "idle-cpu.sh: the game ($board board, $driver) ended early:" >&2
      cat "$work/game.log" >&2
      game_pid=
      status=1
      continue
    fi
    before=$(cpu_ticks "$game_pid")
    sleep "$span"
    after=$(cpu_ticks "$game_pid")
    kill -TERM "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    renderer=$(grep -o 'renderer [a-z0-9_]*' "$data/merge-board.log" | head -n 1 || true)
    awk -v used=$((after - before)) -v ticks="$ticks" -v span="$span" -v board="$board" -v driver="$driver" \
      -v seen="${renderer:-renderer not logged}" 'BEGIN {
        seconds = used / ticks
        printf "%-5s board, %-8s (%s): %.2f s of CPU in %d s = %.2f%% of one core\n",
               board, driver, seen, seconds, span, 100 * seconds / span
        exit (seconds > 0.01 * span) ? 1 : 0
      }' || status=1
  done
done
exit $status
