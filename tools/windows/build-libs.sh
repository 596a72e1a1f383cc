#!/usr/bin/env bash
# Builds the image libraries that Debian's JUCE takes from the system (libpng, libjpeg) as static
# MinGW-w64 libraries from Debian's own source packages, with the fixes in tools/windows/patches:
#     tools/windows/build-libs.sh <dir>
# installs them into <dir>/prefix. MinGW zlib comes ready-made from libz-mingw-w64-dev.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dir="$(realpath -m "$1")"
prefix="$dir/prefix"
toolchain="$root/cmake/toolchains/x86_64-w64-mingw32.cmake"
patches="$root/tools/windows/patches"
log="$dir/build-libs.log"
source_packages=(libpng1.6 libjpeg-turbo)

fail() {
    echo "build-libs: $1 (log: $log)" >&2
    tail -n 30 "$log" >&2
    exit 1
}

# `apt-get source` needs deb-src entries; add them for the Debian archives already configured.
enable_source_packages() {
    apt-cache showsrc "${source_packages[0]}" 2>/dev/null | grep -q '^Package:' && return 0
    [[ $EUID -eq 0 ]] || fail "deb-src entries are missing and only root can add them"

    local deb822=/etc/apt/sources.list.d/debian.sources
    if [[ -f $deb822 ]]; then
        sed -e 's/^Types: deb$/Types: deb-src/' "$deb822" > /etc/apt/sources.list.d/debian-src.sources
    elif [[ -f /etc/apt/sources.list ]]; then
        grep -E '^deb [^#]*debian' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' \
            > /etc/apt/sources.list.d/debian-src.list
    fi
    "$root/tools/apt-get-waiting.sh" update -qq >> "$log" 2>&1 || fail "apt-get update failed"
}

# Fetches and unpacks (with Debian's patches) the newest version of a source package that the
# archive still serves; prints the source folder.
fetch_source() {
    local package="$1" version
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rVu); do
        local work="$dir/src/$package"
        rm -rf "$work" && mkdir -p "$work"
        if (cd "$work" && apt-get source -qq "$package=$version") >> "$log" 2>&1; then
            find "$work" -mindepth 1 -maxdepth 1 -type d
            return 0
        fi
    done
    fail "no version of the source package $package could be fetched"
}

apply_patches() {
    local source="$1" name="$2" patch
    for patch in "$patches/$name"/*.patch; do
        patch -d "$source" -p1 --forward --quiet < "$patch" >> "$log" 2>&1 || fail "$patch does not apply"
    done
}

launcher=()
if command -v ccache > /dev/null; then
    launcher=("-DCMAKE_C_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$dir;CCACHE_NOHASHDIR=1;ccache")
fi

cmake_install() {
    local source="$1" name="$2"
    shift 2
    {
        cmake -S "$source" -B "$dir/build/$name" -G Ninja --toolchain "$toolchain" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}" "$@" &&
        cmake --build "$dir/build/$name" --parallel "$(nproc)" &&
        cmake --install "$dir/build/$name"
    } >> "$log" 2>&1 || fail "building $name failed"
}

mkdir -p "$dir"
: > "$log"
enable_source_packages

# The prefix is rebuilt whenever this script, a patch or the source packages Debian offers change.
recipe="$( { cat "${BASH_SOURCE[0]}" "$patches"/*/*.patch; apt-cache showsrc "${source_packages[@]}" | grep '^Version:'; } \
    | sha256sum | cut -d' ' -f1)"
stamp="$prefix/.recipe"
if [[ -f $stamp && "$(cat "$stamp")" == "$recipe" ]]; then
    exit 0
fi

rm -rf "$dir/src" "$dir/build" "$prefix"
mkdir -p "$dir/src" "$dir/build"

png_source="$(fetch_source libpng1.6)"
cmake_install "$png_source" libpng \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DZLIB_USE_STATIC_LIBS=ON

jpeg_source="$(fetch_source libjpeg-turbo)"
apply_patches "$jpeg_source" libjpeg-turbo
cmake_install "$jpeg_source" libjpeg-turbo \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF
# JUCE includes jpeglib.h with JPEG_INTERNALS, which pulls in the internal header too.
cp "$jpeg_source/jpegint.h" "$prefix/include/"

echo "$recipe" > "$stamp"
