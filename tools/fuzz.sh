#!/usr/bin/env bash
# Fuzzes the plug-in's state restore through its VST3 interface: builds the module with
# AddressSanitizer and UndefinedBehaviorSanitizer and the libFuzzer target with clang in a tree of
# their own, and runs the fuzzer for SECONDS (default 60) from the module's own saved states.
#
#   tools/fuzz.sh [SECONDS [libFuzzer options...]]
#
# The corpus grows in build-fuzz/fuzz/corpus and is kept between runs; an input that crashes,
# hangs or trips a sanitizer is written to build-fuzz/fuzz/crashes/ and the script fails.
# ZADAZOR_FUZZ_DIR names another build tree.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift $(($# > 0 ? 1 : 0))
dir="${ZADAZOR_FUZZ_DIR:-$root/build-fuzz}"

mkdir -p "$dir/fuzz/corpus" "$dir/fuzz/crashes"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DZADAZOR_FUZZ=ON \
    -DZADAZOR_BUILD_TESTS=OFF -DZADAZOR_BUILD_BENCH=OFF -DZADAZOR_BUILD_TOOLS=OFF \
    > "$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" --parallel "$(nproc)" --target zadazor-state-fuzz

# A state is small, so a 16 MiB quarantine still catches a use after free within one input, and
# keeps ASan from faulting in fresh pages on every allocation (twice the executions per second).
# UndefinedBehaviorSanitizer prints no stack unless asked.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=10}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# A real state is a few hundred bytes, or 38 KiB while it holds a sound, and the plug-in refuses
# any over 40 KiB; inputs up to 44 KiB cross that bound and keep the held seeds whole. A restore
# takes milliseconds, so 20 s is a hang.
"$dir/tests/fuzz/zadazor-state-fuzz" \
    -max_total_time="$seconds" -max_len=45056 -timeout=20 -print_final_stats=1 \
    -dict="$root/tests/fuzz/state.dict" -artifact_prefix="$dir/fuzz/crashes/" \
    "$@" "$dir/fuzz/corpus" "$dir/tests/fuzz/seeds"
