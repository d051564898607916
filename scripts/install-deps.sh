#!/usr/bin/env bash
# Installs the Debian 12 packages that building (and, with --test, testing)
# needs and that this machine lacks. Safe to run again: on a machine that
# has them all, the package manager is not started.
set -euo pipefail

build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libflac++-dev libflac-dev
  libfftw3-dev libsoxr-dev libebur128-dev
  qt6-tools-dev qt6-l10n-tools
)
# Independent judges of what we write and compute; a virtual X display and
# real fonts for the screenshot tests of the windows.
test_packages=(
  ffmpeg sox flac python3-mutagen python3-numpy xvfb xauth fonts-dejavu-core
)

wanted=("${build_packages[@]}")
if [[ "${1:-}" == "--test" ]]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
