#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format; with --fix, rewrites those that do not.
# Tables laid out by hand sit between "clang-format off" and "clang-format on" comments.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# The format is pinned to one clang-format release, since releases lay out the same code differently.
formatter=clang-format-19

if [[ -d .git || -f .git ]]; then
    mapfile -t sources < <(git ls-files -- engine plugin editor tools tests bench | grep -E '\.(cpp|h)$')
else
    mapfile -t sources < <(find engine plugin editor tools tests bench -name '*.cpp' -o -name '*.h' | sort)
fi

if [[ ${1:-} == --fix ]]; then
    "$formatter" -i "${sources[@]}"
else
    "$formatter" --dry-run -Werror "${sources[@]}"
fi
