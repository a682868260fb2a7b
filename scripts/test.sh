#!/usr/bin/env bash
# Sets up the machine, builds solariv and passes every test: the release build, the same tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, short fuzzing runs, clang-tidy
# and cppcheck. Any failure or sanitizer report fails the whole command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

echo "== release build and tests"
"$root/scripts/build.sh" build
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

echo "== the same tests under ASan and UBSan"
"$root/scripts/build.sh" build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLARIV_SANITIZE=ON \
  -DSOLARIV_BUILD_BENCH=OFF
(cd "$root/build-asan" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

echo "== fuzzing"
"$root/scripts/fuzz.sh"

echo "== static analysis"
"$root/scripts/static_analysis.sh"
