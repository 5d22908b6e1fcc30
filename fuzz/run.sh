#!/usr/bin/env bash
# Builds the program text reader's fuzz target with clang (libFuzzer, ASan,
# UBSan) and runs it for a bounded time: fuzz/run.sh [seconds, default 60].
# New inputs go to build/fuzz/corpus; the seeds in fuzz/corpus stay as they are.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VORTAN_FUZZ_BUILD:-$root/build/fuzz}
mkdir -p "$out/corpus" "$out/findings"

clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" \
  "$root/fuzz/ProgramTextFuzz.cpp" "$root/storage/ProgramText.cpp" \
  "$root/core/ProgramRecord.cpp" "$root/core/ParameterTable.cpp" \
  -o "$out/program_text_fuzz"

# 16 KiB holds a few whole programs; a finding is written to build/fuzz/findings
# and ends the run with a non-zero status.
"$out/program_text_fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$out/findings/" \
  "$out/corpus" "$root/fuzz/corpus"
