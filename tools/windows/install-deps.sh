#!/usr/bin/env bash
# Installs what the Windows build and its Wine tests need on Debian 12 (run as root), on top of
# the project's usual packages: the MinGW-w64 cross compiler, MinGW zlib, Wine, and dpkg-dev for
# unpacking the source packages of libpng and libjpeg.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

exec "$root/tools/install-deps.sh" \
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    libz-mingw-w64-dev \
    wine64 \
    dpkg-dev
