#!/usr/bin/env bash
# Installs what building, testing and the demo need on Debian 12 (run as root), and any further
# packages named as arguments.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache patch
    juce-modules-source
    libgtest-dev libbenchmark-dev libfftw3-dev
    xvfb xauth libx11-dev
    sox espeak-ng
    libflac-dev libvorbis-dev libogg-dev
    clang-14 libclang-rt-14-dev lld-14 clang-format-19
    liblilv-dev lilv-utils lv2-dev sordi python3 ffmpeg
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    "$(dirname "${BASH_SOURCE[0]}")/apt-get-waiting.sh" update -qq
    "$(dirname "${BASH_SOURCE[0]}")/apt-get-waiting.sh" install -y -qq --no-install-recommends "${missing[@]}"
fi
