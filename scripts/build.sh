#!/usr/bin/env bash
# Configures and builds solariv into the folder given (default: build), Release with warnings as
# errors. Extra arguments go to cmake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Release -DSOLARIV_WERROR=ON "$@" >/dev/null
cmake --build "$root/$dir" -j"$(nproc)"
