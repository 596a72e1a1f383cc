#!/usr/bin/env bash
# Shows what Ardour 7.3 (headless, Dummy backend) makes of the LV2 plug-in's controls: whether the
# Freeze lane is a switch, and whether the controls show the plug-in's values on a new instance and
# after reopening a saved project (Mix is set to 100 % through the host before saving). Run by hand:
#
#   tools/ardour/lv2-controls.sh BUNDLE.lv2 OUT-DIR
#
# Expected: Freeze "switch, discrete lane"; Shift -12..12, Blur and Mix 0..100; the new instance
# shows the defaults (0, 0, 24, 35), the reopened project Mix 100. The parameters are control ports,
# whose values Ardour shows and saves with the project.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ $# -eq 2 ]] || { sed -n '2,9p' "${BASH_SOURCE[0]}" | cut -c3-; exit 2; }
bundle="$(realpath "$1")"
out="$(mkdir -p "$2" && realpath "$2")"
uri="$(grep -m1 -oE '^<[^>]+>' "$bundle/manifest.ttl" | tr -d '<>')"

export HOME="$out/home" XDG_CONFIG_HOME="$out/home/config" XDG_CACHE_HOME="$out/home/cache"
rm -rf "$HOME" "$out/project"
mkdir -p "$HOME/.lv2"
ln -s "$bundle" "$HOME/.lv2/$(basename "$bundle")"
for mode in create reopen; do
  echo "$mode:"
  timeout 120 nice -n 10 ardour7-lua "$here/lv2-controls.lua" "$mode" "$out/project" "$uri" 2> "$out/$mode.log" \
    | grep -v '^done\|^\[WARNING\]\|^lua/' | sed "s|property-$uri:|  |" || true
done
