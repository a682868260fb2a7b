#!/usr/bin/env bash
# clang-tidy (the checks of .clang-tidy) and cppcheck over every source file of the tree;
# any finding fails. Needs the release build's compile_commands.json (scripts/build.sh build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build -j"$(nproc)" >/dev/null

echo "clang-tidy"
git ls-files 'calc/*.cpp' 'chart/*.cpp' 'qtchart/*.cpp' 'model/*.cpp' 'fit/*.cpp' 'analysis/*.cpp' 'conditions/*.cpp' 'machine/*.cpp' 'report/*.cpp' 'cli/*.cpp' 'app/*.cpp' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp' 'python/*.cpp' |
  xargs -n 4 -P "$(nproc)" clang-tidy -p build --quiet 2>&1 |
  { grep -v -E '^[0-9]+ warnings? generated\.$' || true; }  # its count of system-header noise

echo "cppcheck"
cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --quiet \
  --std=c++20 --library=qt --library=googletest -I . calc chart qtchart model fit analysis conditions machine report cli app fuzz tests bench python
echo "static analysis clean"
