#!/usr/bin/env bash
# Sets up the machine, builds solariv and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
exec "$root/build/app/solariv" "$@"
