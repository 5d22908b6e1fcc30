#!/usr/bin/env bash
# Builds the program text reader's fuzz target with clang (libFuzzer, ASan,
# UBSan) through CMake and runs it for a bounded time: fuzz/run.sh [seconds,
# default 60]. New inputs go to build/fuzz/corpus; the seeds in fuzz/corpus
# stay as they are.
set -euo pipefail

seconds=${1:-60}
jobs=${VORTAN_JOBS:-$(nproc 2>/dev/null || echo 2)}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VORTAN_FUZZ_BUILD:-$root/build/fuzz}
mkdir -p "$out/corpus" "$out/findings"

# Everything the target links is instrumented for coverage; only the target
# itself links libFuzzer's main.
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
cmake -S "$root" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVORTAN_FUZZ=ON -DVORTAN_BUILD_TESTS=OFF -DVORTAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/build" --target program_text_fuzz -j "$jobs"
cp "$out/build/fuzz/program_text_fuzz" "$out/program_text_fuzz"

# 16 KiB holds a few whole programs; a finding is written to build/fuzz/findings
# and ends the run with a non-zero status.
"$out/program_text_fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$out/findings/" \
  "$out/corpus" "$root/fuzz/corpus"
