#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset: clang 14 with the address and undefined-behaviour
# sanitizers) and runs each reader's fuzzer in turn for SECONDS (default 20), starting from a
# corpus made of the real content, the tests' inputs (fuzz/seeds) and the kept regression inputs.
# Exits non-zero when any fuzzer finds a fault; the input is kept under build/fuzz/artifacts/.
#
#   bash scripts/fuzz.sh [SECONDS]        every fuzzer, one after another
#   FUZZ_PARALLEL=4 bash scripts/fuzz.sh  up to 4 at a time
#   FUZZ_TARGETS="sprite json_reader" bash scripts/fuzz.sh   only these
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-20}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: SECONDS must be a whole number above 0, found '$seconds'" >&2
  exit 2
fi
parallel=${FUZZ_PARALLEL:-1}
if ! [[ "$parallel" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: FUZZ_PARALLEL must be a whole number above 0, found '$parallel'" >&2
  exit 2
fi

# clang 14 and its libFuzzer and sanitizer runtimes come with the developers' packages.
bash scripts/deps.sh

# The build preset builds the fuzzers and what they link only.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

all_targets=(json_reader scene_file template_file data_asset animation_clip sprite input_script preference_store save_file)
all_targets+=(reflection_json binary_formatter light_json legacy_date)
read -r -a targets <<<"${FUZZ_TARGETS:-${all_targets[*]}}"

# The content files each reader reads in the game.
content_seeds() {
  case "$1" in
    # The serializers read no content file: their seeds are written by the libraries (fuzz/seeds).
    reflection_json | binary_formatter | light_json | legacy_date) ;;
    json_reader) find content -name '*.json' ;;
    scene_file) find content -name '*.scene.json' -o -name '*.template.json' ;;
    template_file) find content -name '*.template.json' ;;
    data_asset) find content -name '*.asset.json' ;;
    animation_clip) find content -name '*.clip.json' ;;
    sprite) find content -name '*.svg' -o -name '*.png' ;;
    input_script) find content -name '*.txt' ;;
    preference_store) ;;
    save_file) ;;
    *) echo "fuzz.sh: no fuzzer named '$1'" >&2; return 1 ;;
  esac
}

dictionary_of() {
  case "$1" in
    sprite) echo fuzz/dicts/svg.dict ;;
    input_script) echo fuzz/dicts/script.dict ;;
    reflection_json | binary_formatter | light_json | legacy_date) echo "fuzz/dicts/$1.dict" ;;
    *) echo fuzz/dicts/json.dict ;;
  esac
}

out=build/fuzz
run_one() {
  local target=$1
  local corpus=$out/corpus/$target artifacts=$out/artifacts/$target log=$out/logs/$target.log
  mkdir -p "$corpus" "$artifacts" "$out/logs"
  local file
  while IFS= read -r file; do
    cp "$file" "$corpus/content-$(echo "$file" | tr '/' '_')"
  done < <(content_seeds "$target")
  for file in fuzz/seeds/"$target"/* fuzz/regressions/"$target"/*; do
    [[ -f "$file" ]] && cp "$file" "$corpus/"
  done
  # Leaks are checked; the ordinary tests replay what is kept under fuzz/regressions/.
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$out/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -dict="$(dictionary_of "$target")" -artifact_prefix="$artifacts/" "$corpus" \
      >"$log" 2>&1; then
    local runs cov
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9/]*[a-zA-Z]*' "$log" | tail -1 || true)
    echo "fuzz.sh: $target: no fault in ${seconds}s, ${runs:-?} runs, ${cov:-no coverage line}"
  else
    echo "fuzz.sh: $target: FAULT (log $log; input kept in $artifacts/)" >&2
    grep -E 'ERROR|SUMMARY|Fault|what\(\)|#[0-9]+ 0x' "$log" | head -30 >&2 || true
    return 1
  fi
}

failed=()
pids=()
names=()
reap() {
  local i
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      failed+=("${names[$i]}")
    fi
  done
  pids=()
  names=()
}
for target in "${targets[@]}"; do
  content_seeds "$target" >/dev/null
  run_one "$target" &
  pids+=($!)
  names+=("$target")
  if [[ ${#pids[@]} -ge $parallel ]]; then
    reap
  fi
done
reap

echo "fuzzers: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: faults found by: ${failed[*]}" >&2
  exit 1
fi
