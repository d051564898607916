#!/usr/bin/env bash
# Installs what the build and the tests lack, builds, and runs every test:
# the normal build, then the parser tests again under AddressSanitizer/UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --test
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWELL_SANITIZE=ON -DTARNWELL_BENCH=OFF
cmake --build build-sanitize -j "$jobs" --target sanitize_tests
if [[ -n "$(cd build-sanitize && ctest -N -L sanitize | grep -E '^ +Test +#')" ]]; then
  (cd build-sanitize && ctest --output-on-failure -j "$jobs" -L sanitize)
fi
