#!/usr/bin/env bash
# Cross-builds the plug-in for 64-bit Windows with MinGW-w64, and the Windows test programs:
#     tools/windows/build.sh [dir]        (default: build-windows)
# Installs what is missing first (as root), like the set-up commands.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dir="$(realpath -m "${1:-$root/build-windows}")"
toolchain="$root/cmake/toolchains/x86_64-w64-mingw32.cmake"
libraries="$dir/third-party"

"$root/tools/windows/install-deps.sh"
"$root/tools/windows/build-libs.sh" "$libraries"

"$root/tools/build.sh" "$dir" --toolchain "$toolchain" \
    -DZADAZOR_MINGW_PREFIX="$libraries/prefix" -DZADAZOR_BUILD_TESTS=OFF -DZADAZOR_BUILD_BENCH=OFF -DZADAZOR_BUILD_TOOLS=OFF
mkdir -p "$dir/vst3host"
cmake -S "$root/hosts/vst3" -B "$dir/vst3host" -G Ninja --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE=Release > "$dir/vst3host/configure.log" 2>&1 \
    || { cat "$dir/vst3host/configure.log"; exit 1; }
cmake --build "$dir/vst3host" --parallel "$(nproc)"

echo "Windows bundle: $dir/ZadazorKeep_artefacts/Release/VST3/Zadazor Keep 7a1e93b2.vst3"
