#!/usr/bin/env bash
# Builds the fuzz tree (build-fuzz, clang, libFuzzer with AddressSanitizer and
# UBSan), makes the seed corpora and runs the harnesses, a few at a time.
#
#   scripts/fuzz.sh [seconds per harness] [harnesses at once] [harness...]
#
# Defaults: 600 s, 3 at once, every harness of tests/fuzz. What a harness
# finds lands in build-fuzz/fuzz-findings/<harness>/, its grown corpus in
# build-fuzz/fuzz-corpus/<harness>/ (kept for the next run), its log in
# build-fuzz/fuzz-logs/<harness>.log. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
parallel=${2:-3}
shift $(($# < 2 ? $# : 2))
scripts/install-deps.sh --fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTARNWELL_FUZZ=ON -DTARNWELL_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzzers
scripts/fuzz-seeds.sh build-fuzz/fuzz-seeds
harnesses=("$@")
if ((${#harnesses[@]} == 0)); then
  for f in build-fuzz/tests/fuzz/fuzz_*; do
    [[ -f "$f" && -x "$f" ]] && harnesses+=("${f##*/fuzz_}")
  done
fi

run() {
  local name=$1 b=build-fuzz
  local log=$b/fuzz-logs/$name.log end=$((SECONDS + seconds))
  # A harness without seeds starts from an empty folder: libFuzzer refuses
  # a missing one, which ended every run at once.
  mkdir -p "$b/fuzz-corpus/$name" "$b/fuzz-findings/$name" "$b/fuzz-logs" "$b/fuzz-seeds/$name"
  : >"$log"
  # In one process for speed; a finding ends it, so it starts again with the
  # time that is left (the finding is saved, the corpus kept).
  while ((SECONDS < end)); do
    "$b/tests/fuzz/fuzz_$name" -max_total_time=$((end - SECONDS)) -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$b/fuzz-findings/$name/" \
      "$b/fuzz-corpus/$name" "$b/fuzz-seeds/$name" >>"$log" 2>&1 && break
  done
  echo "$name: $(grep -c '^SUMMARY' "$log" || true) reports, $(find "$b/fuzz-findings/$name" -type f | wc -l)" \
       "findings, $(grep '^stat::number_of_executed_units' "$log" | awk '{n += $2} END {print n + 0}') runs"
}
running=0
for name in "${harnesses[@]}"; do
  run "$name" &
  if ((++running >= parallel)); then
    wait -n
    ((running--))
  fi
done
wait
