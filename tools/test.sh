#!/usr/bin/env bash
# Builds the plug-in and every test, then runs them all.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

tools/install-deps.sh
tools/build.sh build
ctest --test-dir build --output-on-failure --timeout 900
