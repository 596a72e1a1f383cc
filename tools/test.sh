#!/usr/bin/env bash
# Builds the plug-in and every test, then runs them all; then cross-builds the Windows module and
# tests it under Wine against the Linux build (tools/windows/test.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

tools/install-deps.sh
tools/build.sh build
ctest --test-dir build --output-on-failure --timeout 900
tools/windows/test.sh build build-windows
