#!/usr/bin/env bash
# Installs what the build lacks, builds, and starts Tarnwell.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
# Files named on the command line arrive in the window as files opened from
# the desktop.
exec build/app/Tarnwell "$@"
