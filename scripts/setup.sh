#!/usr/bin/env bash
# Installs what building, running and testing solariv needs on Debian 12 (run as root).
# Idempotent: installs only what is missing, and asks apt for nothing when all is there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  libboost-dev libeigen3-dev qt6-svg-dev
  libfast-float-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  qt6-translations-l10n
  xvfb xauth x11-utils xdotool imagemagick openbox
  clang libclang-rt-14-dev clang-tidy cppcheck
  # the Python module, its tests, the fleet example on Dask and the benchmark's comparison
  pybind11-dev python3-pybind11 python3-numpy python3-pytest python3-hypothesis
  python3-dask python3-distributed python3-scipy python3-mpmath
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
