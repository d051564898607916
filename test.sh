#!/usr/bin/env bash
# Installs what the build and the tests lack, builds, and runs every test:
# the normal build, then the parser tests again under AddressSanitizer/UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --test
jobs=$(nproc)
# Line tables are enough for the backtraces of a failing test, and full
# debug information made compiling and linking a third slower. The internal
# libraries compile in batches (a clean build here, never an edited one).
flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
       -DTARNWELL_UNITY=ON)

# The tests labelled "sanitize" are compiled and run in the sanitizer tree
# only.
cmake -S . -B build "${flags[@]}" -DTARNWELL_SANITIZE_TESTS_IN_ALL=OFF
cmake --build build -j "$jobs"
# Window tests run offscreen; those labelled "screenshots" start their own
# Xvfb server (xvfb-run) and leave their PNGs in build/screenshots/.
# The tests labelled "sanitize" run once, below, under the sanitizers: the
# same checks at the same optimisation, with memory and undefined behaviour
# watched as well.
(cd build && ctest --output-on-failure -j "$jobs" -LE sanitize)

# Optimised, so the long chain sweeps stay quick under the sanitizers.
cmake -S . -B build-sanitize "${flags[@]}" -DTARNWELL_SANITIZE=ON -DTARNWELL_BENCH=OFF
cmake --build build-sanitize -j "$jobs" --target sanitize_tests
if [[ -n "$(cd build-sanitize && ctest -N -L sanitize | grep -E '^ +Test +#')" ]]; then
  (cd build-sanitize && ctest --output-on-failure -j "$jobs" -L sanitize)
fi

# Threads under ThreadSanitizer, in one build tree: the conversion workers in
# parallel (four at once, stop, pause), a job's channel threads, and their
# priority set from outside while a job runs, the download worker's waiting
# thread against the flags its owner sets, and the input and metadata
# threads stopped by Destroy and by their destructors, the main window
# closed while all of them run, and resampler stages made from one table on
# several threads at once (the block form's tables they share). Debian's Qt is not
# instrumented: tests/engine/tsan_qt.supp covers its frames.
# One run per line: the test's path in the build tree, then the test
# functions to run (none: all of them).
# Ten workers starting decoders at once stay out: about one run in twenty
# crashed inside this sanitizer's runtime while it set up a new thread (a
# fault in its own trace memory, no report of ours). Debian's Qt starts
# programs with a vfork-like clone that the runtime does not follow, the
# likely cause. Parallel workers are watched by fourWorkers, the external
# decoders by stopDuringDecode; the ten run in every normal test run.
# The download worker's six hundred cut-short downloads after a redirect
# and its two hundred and fifty cut bodies stay out too: they add no thread
# the other functions lack, and run in the sanitizer tree.
tsan_runs=(
  "tests/engine/tst_engine_worker_convert fourWorkers stopAndPause channelThreadsGiveSerialBits cutChainsGiveConvert4Bits channelThreadsPauseAndStop flacBesideTheConversion"
  "tests/engine/tst_engine_priority workerThread channelThreads"
  "tests/libs/resampler/tst_resampler_stage firBlockTablesShared"
  "tests/engine/tst_engine_cdrip mapCopyReadWhileTheNextRipRuns lookupOncePerDisc choiceSharedThroughTheRun"
  "tests/engine/tst_engine_worker_codecs stopDuringDecode"
  "tests/platform/net/tst_platform_net_download download redirectWithPageUnderLoad compressedReply refusedWithReason redirectRefused utf8Path badAddress lifecycle destroyMidTransfer twoWorkersOnOneManager tlsUntrusted tlsTrusted toolBodyWithoutFile bodyLimit bodyLimitAnnounced checksum missingFolder failedWrite"
  "tests/app/tools/tst_app_tools_search twoThreads"
  "tests/app/input/tst_app_input_threads"
  "tests/app/input/tst_app_dirscan stopMidScan terminateWithoutWaitThenDestructor"
  "tests/app/input/tst_app_dirscan_window quitDuringScan"
  "tests/app/metadata/tst_app_metadata_standins scanStopsWhenTold destructorEndsAThreadWithoutRequest"
  "tests/app/metadata/tst_app_metadata_scan destroyAtRandomMoments mixedListDestroyedAtRandom"
  "tests/app/metadata/tst_app_metadata_window staleScanNeverHandsOver rebuildWaitsForSlowInput"
  "tests/app/window/tst_window_construct teardownEndsThreads workerLogLineOnce blockingAnswer measurementsDoNotBlock"
)
tsan_targets=()
for run in "${tsan_runs[@]}"; do
  read -r -a words <<< "$run"
  tsan_targets+=("$(basename "${words[0]}")")
done
cmake -S . -B build-tsan "${flags[@]}" -DTARNWELL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}"
for run in "${tsan_runs[@]}"; do
  read -r -a words <<< "$run"
  (cd build-tsan && \
    TSAN_OPTIONS="suppressions=$PWD/../tests/engine/tsan_qt.supp die_after_fork=0 halt_on_error=1 exitcode=66" \
    QT_QPA_PLATFORM=offscreen TARNWELL_PYTHON="$(sed -n 's/^TARNWELL_PYTHON:FILEPATH=//p' CMakeCache.txt)" TARNWELL_SOURCE_DIR="$PWD/.." \
    "./${words[0]}" "${words[@]:1}")
done
