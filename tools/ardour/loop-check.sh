#!/usr/bin/env bash
# Checks that every pass of a loop Ardour 7.3 plays in real time sounds the same, after the first:
#
#   tools/ardour/loop-check.sh BUNDLE.vst3|BUNDLE.lv2 OUT-DIR
#
# It builds a 44.1 kHz project (Dummy backend, buffer 1024) with one stereo track holding a spoken
# sentence and the plug-in on it, fully wet, with freeze turned off and on again inside the loop (so
# the sound held at the loop's end plays through the wrap), plays the loop PASSES times (6) while a
# second track records the plug-in track, and prints for each pass where it differs from the last
# pass and by how much at most. Run by hand (Ardour itself sometimes crashes as it exits, so this
# is no part of tools/test.sh). LOOP overrides the loop's "START END" (END the first sample after
# it), BUFFER_SIZE the buffer size. Needs: ardour (Debian's 7.3), sox, espeak-ng, python3.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
[[ $# -eq 2 ]] || { sed -n '2,12p' "${BASH_SOURCE[0]}" | cut -c3-; exit 2; }
bundle="$(realpath "$1")"
out="$(mkdir -p "$2" && realpath "$2")"
rate=44100
song_frames=$((8 * rate))
read -r loop_start loop_end <<< "${LOOP:-176401 242551}"
buffer_size=${BUFFER_SIZE:-1024}
passes=${PASSES:-6}
plugin_name="Zadazor Keep 7a1e93b2"
scanner=/usr/lib/ardour7/ardour-vst3-scanner

changes=(0:freeze=on 0:mix=1 190007:freeze=off 215003:freeze=on)

export HOME="$out/home" XDG_CONFIG_HOME="$out/home/config" XDG_CACHE_HOME="$out/home/cache"
rm -rf "$HOME" "$out/project" "$out/song"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$out/song"
case "$bundle" in
  *.vst3)
    kind=VST3 name="$plugin_name" place=()
    ln -s "$bundle" "$HOME/.vst3/$plugin_name.vst3"
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$HOME/.vst3/$plugin_name.vst3" > "$out/scan.log" 2>&1 ;;
  *.lv2)
    kind=LV2 name="$(grep -m1 -oE '^<[^>]+>' "$bundle/manifest.ttl" | tr -d '<>')"
    place=(--lv2 "$name")
    ln -s "$bundle" "$HOME/.lv2/$(basename "$bundle")" ;;
  *) echo "not a .vst3 or .lv2 bundle: $bundle"; exit 2 ;;
esac

make_song "$out/song" $rate $song_frames 3.8
create_project "$out" "$name" "$buffer_size" $rate $kind "$out/song/song.wav"
python3 "$here/place-song.py" --rate $rate "${place[@]}" --loop "$loop_start" "$loop_end" \
  "$out/project/song.ardour" "$song_frames" "${changes[@]}"

timeout 300 nice -n 10 ardour7-lua "$here/loop-record.lua" "$out/project" "$buffer_size" "$passes" > "$out/loop.log" 2>&1 || true
captured=("$out"/project/interchange/project/audiofiles/*Capture*.wav)
grep -q '^recorded' "$out/loop.log" && [[ ${#captured[@]} -eq 2 ]] \
  || { echo "the loop run failed: see $out/loop.log"; exit 1; }
sox -V1 -M "${captured[0]}" "${captured[1]}" "$out/capture.wav"
python3 "$here/wavdiff.py" --passes "$out/capture.wav" $((loop_end - loop_start)) | tee "$out/report.txt"
