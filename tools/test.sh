#!/usr/bin/env bash
# Runs the tests in stages:
#
#   tools/test.sh               every stage in order, as CI does
#   tools/test.sh STAGE...      the stages named, in the order given
#   tools/test.sh --list        the stages, with what each does
#
# `quick` is the developer's loop: the layout check, the build, and the suites that are not
# labelled slow (ctest -LE slow), several at a time.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

stages=(format build suites sanitizers fuzz windows packages)
declare -A about=(
    [format]="the sources follow .clang-format (tools/check-format.sh)"
    [build]="builds the plug-in, the tools and every test in build/"
    [suites]="every ctest suite of build/, the exhaustive engine test included"
    [sanitizers]="the editor, processor and engine tests again with AddressSanitizer and ThreadSanitizer, and the engine, hostile-host and LV2 tests with UndefinedBehaviorSanitizer"
    [fuzz]="a minute of fuzzing the state restore of a sanitized module (tools/fuzz.sh)"
    [windows]="cross-builds the Windows module and tests it under Wine against build/ (tools/windows/test.sh)"
    [packages]="builds the release files and installs and uninstalls them as users do"
    [quick]="format, build, then the suites not labelled slow, in parallel"
)

stage_format() {
    tools/install-deps.sh
    tools/check-format.sh
}

stage_build() {
    tools/install-deps.sh
    tools/build.sh build
}

stage_suites() {
    ctest --test-dir build --output-on-failure --timeout 900
}

# The editor and processor tests again with AddressSanitizer and ThreadSanitizer, above all the
# editor opening and closing, and the state saved and restored, while audio streams; and the engine
# tests with AddressSanitizer, where every vector kernel runs at every width the CPU has. Those trees
# build only these tests, to keep CI's time down.
# GCC 12's ThreadSanitizer cannot place its shadow memory when the kernel randomises addresses with
# more than 28 bits, so the tests run without address randomisation where that is allowed.
stage_sanitizers() {
    local fixed_addresses=(setarch "$(uname -m)" -R)
    "${fixed_addresses[@]}" true 2> /dev/null || fixed_addresses=()

    for sanitizer in address thread; do
        local dir="build-${sanitizer:0:1}san"
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZADAZOR_SANITIZER="$sanitizer" \
            -DZADAZOR_BUILD_BENCH=OFF > /dev/null
        local targets=(zadazor-editor-tests zadazor-plugin-tests)
        [[ $sanitizer == address ]] && targets+=(zadazor-engine-tests)
        cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
        "${fixed_addresses[@]}" "$dir/tests/editor/zadazor-editor-tests" --gtest_brief=1
        "${fixed_addresses[@]}" "$dir/tests/plugin/zadazor-plugin-tests" --gtest_brief=1
        if [[ $sanitizer == address ]]; then
            "$dir/tests/engine/zadazor-engine-tests" --gtest_brief=1
        fi
    done

    # What a hostile host or a malformed LV2 position can reach: any undefined behaviour (an
    # overflow, a float that does not fit an integer, a pointer past its object) ends the test.
    local dir=build-ubsan
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZADAZOR_SANITIZER=undefined \
        -DZADAZOR_BUILD_BENCH=OFF > /dev/null
    cmake --build "$dir" --parallel "$(nproc)" --target zadazor-engine-tests zadazor-hostile-host-tests zadazor-lv2-tests
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    "$dir/tests/engine/zadazor-engine-tests" --gtest_brief=1
    "$dir/tests/hostile/zadazor-hostile-host-tests" --gtest_brief=1
    "$dir/tests/lv2/zadazor-lv2-tests" --gtest_brief=1
}

stage_fuzz() {
    tools/fuzz.sh 60
}

stage_windows() {
    tools/windows/test.sh build build-windows
}

# The Debian package goes into this machine and out again; the Windows installer runs in the Wine
# prefix that the Windows tests prepared.
stage_packages() {
    tools/install-deps.sh nsis lintian man-db
    tools/package.sh out/release build build-windows
    WINEPREFIX="$root/build-windows/wine-prefix" tests/packages/package-tests.sh out/release build build-windows
}

stage_quick() {
    stage_format
    stage_build
    ctest --test-dir build --output-on-failure --timeout 900 --label-exclude slow --parallel "$(nproc)"
}

if [[ ${1:-} == --list ]]; then
    for stage in "${stages[@]}" quick; do
        printf '%-11s %s\n' "$stage" "${about[$stage]}"
    done
    exit 0
fi

requested=("$@")
((${#requested[@]})) || requested=("${stages[@]}")

for stage in "${requested[@]}"; do
    if [[ -z ${about[$stage]:-} ]]; then
        echo "tools/test.sh: no stage \"$stage\"; tools/test.sh --list names them" >&2
        exit 2
    fi
done

for stage in "${requested[@]}"; do
    "stage_$stage"
done
