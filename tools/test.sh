#!/usr/bin/env bash
# Checks that the sources follow .clang-format; builds the plug-in and every test and runs them all; runs the editor tests again in
# AddressSanitizer and ThreadSanitizer builds; fuzzes the state restore of a sanitized module for a
# minute (tools/fuzz.sh); cross-builds the Windows module and tests it under Wine against the
# Linux build (tools/windows/test.sh); then builds the release files (tools/package.sh) and
# installs and uninstalls them as users do (tests/packages/package-tests.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

tools/install-deps.sh nsis lintian man-db
tools/check-format.sh
tools/build.sh build
ctest --test-dir build --output-on-failure --timeout 900

# The editor and processor tests again with AddressSanitizer and ThreadSanitizer, above all the
# editor opening and closing, and the state saved and restored, while audio streams; and the engine
# tests with AddressSanitizer, where every vector kernel runs at every width the CPU has. Those trees build only these tests, to keep CI's time down.
# GCC 12's ThreadSanitizer cannot place its shadow memory when the kernel randomises addresses with
# more than 28 bits, so the tests run without address randomisation where that is allowed.
fixed_addresses=(setarch "$(uname -m)" -R)
"${fixed_addresses[@]}" true 2> /dev/null || fixed_addresses=()

for sanitizer in address thread; do
    dir="build-${sanitizer:0:1}san"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZADAZOR_SANITIZER="$sanitizer" \
        -DZADAZOR_BUILD_BENCH=OFF > /dev/null
    targets=(zadazor-editor-tests zadazor-plugin-tests)
    [[ $sanitizer == address ]] && targets+=(zadazor-engine-tests)
    cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
    "${fixed_addresses[@]}" "$dir/tests/editor/zadazor-editor-tests" --gtest_brief=1
    "${fixed_addresses[@]}" "$dir/tests/plugin/zadazor-plugin-tests" --gtest_brief=1
    if [[ $sanitizer == address ]]; then
        "$dir/tests/engine/zadazor-engine-tests" --gtest_brief=1
    fi
done

tools/fuzz.sh 60

tools/windows/test.sh build build-windows

# The Debian package goes into this machine and out again; the Windows installer runs in the Wine
# prefix that the Windows tests prepared.
tools/package.sh out/release build build-windows
WINEPREFIX="$root/build-windows/wine-prefix" tests/packages/package-tests.sh out/release build build-windows
