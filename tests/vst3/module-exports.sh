#!/usr/bin/env bash
# The built Linux module's dynamic symbol table defines exactly the three VST3 entry points.
# usage: module-exports.sh <bundle>
set -euo pipefail

bundle="$1"
module="$bundle/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"

expected=$'GetPluginFactory\nModuleEntry\nModuleExit'
actual="$(nm -D --defined-only --format=just-symbols "$module" | sort)"

if [[ "$actual" != "$expected" ]]; then
    echo "The module exports:"
    echo "$actual"
    echo "expected exactly:"
    echo "$expected"
    exit 1
fi

echo "exports exactly: $(echo $actual)"
