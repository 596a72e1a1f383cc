#!/usr/bin/env bash
# Builds the plug-in and installs it into ~/.vst3 for the user's hosts.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

tools/install-deps.sh
tools/build.sh build
cmake --install build --prefix "$HOME" > /dev/null
echo "Installed: $HOME/.vst3/Zadazor Keep 7a1e93b2.vst3"
