#!/usr/bin/env bash
# Installs what the build lacks, builds, and starts Tarnwell.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only the programs it starts: the window and the CD metadata tool beside
# it. ./test.sh builds the tests and benchmarks.
cmake --build build --target Tarnwell lunetta
# Files named on the command line arrive in the window as files opened from
# the desktop.
exec build/app/Tarnwell "$@"
