#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short, bounded time (about a
# minute and a quarter in all). A crash input is written to fuzz/regressions/<target>/, where the ordinary
# test suite replays it from then on; commit it with the fix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${SOLARIV_FUZZ_SECONDS:-15}
cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSOLARIV_FUZZ=ON -DSOLARIV_BUILD_TESTS=OFF -DSOLARIV_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-fuzz" -j"$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in parse_number number_text start_run measured_curve datasheet_library \
  measurement_conditions manifest; do
  budget=$seconds
  [ "$target" = start_run ] && budget=$((seconds * 2))  # each input runs the literal sweep
  mkdir -p "$work/$target"
  cp "$root/fuzz/corpus/$target/"* "$work/$target/"
  echo "fuzzing $target for ${budget}s"
  "$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$budget" -timeout=120 -print_final_stats=1 \
    -artifact_prefix="$root/fuzz/regressions/$target/" "$work/$target" 2>&1 | tail -n 12
done
