#!/usr/bin/env bash
# Installs what is missing, builds the release preset (benchmarks too, so they cannot rot) and
# runs every test, showing progress on one line and ending with the summary; the output of a
# failing test is shown in full. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/deps.sh

warnings=OFF
if [[ "${CI:-}" == "true" ]]; then
  warnings=ON
fi
jobs=$(nproc)

echo "test.sh: configuring and building (build/release)"
cmake --preset release -DMB_WARNINGS_AS_ERRORS="$warnings" -DMB_BUILD_TESTS=ON -DMB_BUILD_BENCH=ON >/dev/null
set +e
cmake --build --preset release -j "$jobs" | { grep -E "error|warning|FAILED" || true; }
status=${PIPESTATUS[0]}
set -e
if [[ $status -ne 0 ]]; then
  echo "test.sh: the build failed" >&2
  exit "$status"
fi

echo "test.sh: running the tests"
log=build/release/test-output.txt
set +e
ctest --preset release --output-on-failure -j "$jobs" >"$log" 2>&1 &
ctest_pid=$!
# One line of progress while the tests run, then the summary (and any failure) from the log.
if [[ -t 1 ]]; then
  while kill -0 "$ctest_pid" 2>/dev/null; do
    done_count=$(grep -cE '^ *[0-9]+/[0-9]+ Test' "$log" 2>/dev/null || true)
    printf '\rtest.sh: %s tests done' "$done_count"
    sleep 1
  done
  printf '\n'
fi
wait "$ctest_pid"
status=$?
set -e
if [[ $status -ne 0 ]]; then
  sed -n '/\*\*\*Failed\|Failed  \|\*\*\*Exception\|\*\*\*Timeout/,$p' "$log" | head -400
fi
grep -E '^[0-9]+% tests passed|^Total Test time|^The following tests FAILED|^\s+[0-9]+ - ' "$log" || true
echo "test.sh: full output in $log"
exit "$status"
