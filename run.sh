#!/usr/bin/env bash
# Installs what the build lacks, builds, and starts Tarnwell.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
if [[ -x build/app/Tarnwell ]]; then
  exec build/app/Tarnwell "$@"
fi
echo "Built the libraries, the containers and the conversion engine. The Tarnwell window does not exist yet, so there is nothing to start."
