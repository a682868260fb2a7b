#!/usr/bin/env bash
# Runs the window test suites N times (default 20) while busy loops (default 7, more than three
# per core of a two-core machine) keep every core loaded, and reports the failures per test.
# A window test that waits for time instead of a state fails here long before it fails in CI.
#
#   scripts/stress_tests.sh [N] [BUSY]      (after a build into build/)
#
# Exits 1 when any run failed. Not part of the test command: it takes minutes on purpose.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
busy=${2:-7}
suites=(app_window_test app_analysis_window_test app_analysis_data_test app_analysis_chart_test)
log=$(mktemp -d)
# The windows keep their geometry and recent files in the user's settings: the runs keep theirs
# in a folder of their own, as under ctest, and leave the user's as they were.
export XDG_CONFIG_HOME="$log/settings"

loops=()
stop_loops() { for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_loops EXIT
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  loops+=($!)
done

failed=0
for suite in "${suites[@]}"; do
  binary="$root/build/tests/$suite"
  [ -x "$binary" ] || { echo "stress: $binary is not built" >&2; exit 2; }
  suite_failures=0
  for run in $(seq "$runs"); do
    out="$log/$suite.$run.txt"
    # Each run gets a bound far beyond a passing run, so that a hang is a failure, not a stall.
    if ! QT_QPA_PLATFORM=offscreen timeout 600 "$binary" >"$out" 2>&1; then
      suite_failures=$((suite_failures + 1))
      grep -h '^FAIL!' "$out" | sed 's/^FAIL!  : //; s/(.*//' >>"$log/$suite.failed" || true
      grep -q '^FAIL!' "$out" || echo "(crashed or timed out: $out)" >>"$log/$suite.failed"
    fi
  done
  echo "$suite: $((runs - suite_failures)) of $runs runs passed with $busy busy loops"
  if [ -s "$log/$suite.failed" ]; then
    sort "$log/$suite.failed" | uniq -c | sed 's/^/  failures: /'
    failed=1
  fi
done
[ "$failed" -eq 0 ] && rm -rf "$log" || echo "stress: outputs kept in $log"
exit "$failed"
