#!/usr/bin/env bash
# lilv's command-line tools on the built LV2 bundle:
#     lv2-tools.sh LV2_BUNDLE PLUGIN_URI ZADAZOR_RENDER VST3_BUNDLE
# lv2info must list the plug-in as a spectral plug-in with its audio, latency and enabled ports,
# and no author fields that resolve to the description itself; lv2_validate must find the bundle's
# description clean; the module must export its entry points and nothing else; lv2apply (which hosts
# it with no features, one sample per run) and ffmpeg's lv2 filter must render a file to the same
# bits as zadazor-render through the VST3 bundle, with the default settings, with the four
# parameters set through their control ports by name, and (lv2apply) with the host's bypass on.
set -euo pipefail

lv2_bundle="$1" uri="$2" render="$3" vst3_bundle="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LV2_PATH="$(dirname "$lv2_bundle")"

# lilv names the class from the LV2 specifications' own bundles, which hosts load with the plug-ins.
info="$(LV2_PATH="$LV2_PATH:/usr/lib/lv2" lv2info "$uri")"
for expected in "Name: *Zadazor Keep 7a1e93b2" "Class: *Spectral Plugin" "Has latency: *yes" "Symbol: *audio_in_1" "Symbol: *audio_in_2" \
    "Symbol: *audio_out_1" "Symbol: *audio_out_2" "Symbol: *latency" "Designation: .*lv2core#enabled" \
    "Symbol: *freeze" "Symbol: *shift" "Symbol: *blur" "Symbol: *gain"; do
    grep -q "$expected" <<< "$info" || { echo "lv2info does not show '$expected':"; echo "$info"; exit 1; }
done

if grep -q "dsp.ttl" <<< "$(grep -i "author" <<< "$info")"; then
    echo "lv2info shows author fields that name the description file:"; echo "$info"; exit 1
fi

# lv2_validate checks against the LV2 specifications installed with lv2-dev; it needs
# sord_validate (Debian's sordi).
if command -v lv2_validate > /dev/null && command -v sord_validate > /dev/null; then
    validation="$(lv2_validate "$lv2_bundle"/*.ttl 2>&1)"
    if ! grep -q "^Found 0 errors" <<< "$validation"; then
        echo "lv2_validate finds errors in the bundle's description:"; grep -A4 "^error" <<< "$validation"; exit 1
    fi
else
    echo "lv2_validate or sord_validate not installed (lv2-dev, sordi): the description is not validated"
fi

module="$lv2_bundle/lib$(basename "$lv2_bundle" .lv2).so"
exports="$(nm -D --defined-only "$module" | awk '{ print $3 }' | sort | tr '\n' ' ')"
if [[ $exports != "lv2_descriptor lv2ui_descriptor " ]]; then
    echo "the LV2 module exports more or less than its entry points: $exports"
    exit 1
fi

# The audio samples of a WAV file's data chunk, as bytes.
samples() {
    python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
at = 12
while data[at:at + 4] != b"data":
    at += 8 + struct.unpack("<I", data[at + 4:at + 8])[0]
size = struct.unpack("<I", data[at + 4:at + 8])[0]
sys.stdout.buffer.write(data[at + 8:at + 8 + size])' "$1"
}

# Float samples, so that neither side rounds; a chord with noise, longer than the latency.
sox -V1 -n -r 48000 -c 2 -e floating-point -b 32 "$work/in.wav" synth 1.5 pluck A2 pluck E3 noise gain -12

status=0
compare() {
    local what="$1" output="$2"
    shift 2
    "$render" "$work/in.wav" "$work/vst3.wav" --plugin "$vst3_bundle" --quiet "$@"
    if cmp -s <(samples "$output") <(samples "$work/vst3.wav"); then
        echo "$what: the same samples as the VST3 bundle"
    else
        echo "$what: samples differ from the VST3 bundle's"
        status=1
    fi
}

# The control ports read in semitones and percent (Blur and Mix), zadazor-render in the
# parameters' ranges (0 to 1).
while IFS='|' read -r name lv2_controls render_options; do
    # shellcheck disable=SC2086
    lv2apply -i "$work/in.wav" -o "$work/lv2.wav" $lv2_controls "$uri"
    # shellcheck disable=SC2086
    compare "lv2apply, $name" "$work/lv2.wav" $render_options
done << 'CASES'
default settings||
bypassed|-c enabled 0|--set bypass=on
every parameter set|-c freeze 1 -c shift 7 -c blur 50 -c gain 100|--set freeze=on --set shift=7 --set blur=0.5 --set gain=1
fractional values|-c shift -3.25 -c blur 12.5 -c gain 80.5|--set shift=-3.25 --set blur=0.125 --set gain=0.805
CASES

# ffmpeg's lv2 filter takes the controls by symbol, separated by '|' (',' in the table); it runs the
# plug-in in its own frame sizes.
if command -v ffmpeg > /dev/null; then
    # The URI's colons escaped for both of ffmpeg's levels of filter parsing.
    escaped_uri="$(sed 's/:/\\\\:/g' <<< "$uri")"
    while IFS='|' read -r name controls render_options; do
        ffmpeg -nostdin -v error -y -i "$work/in.wav" -af "lv2=p=$escaped_uri${controls:+:c=${controls//,/|}}" -c:a pcm_f32le "$work/ffmpeg.wav"
        # shellcheck disable=SC2086
        compare "ffmpeg, $name" "$work/ffmpeg.wav" $render_options
    done << 'CASES'
default settings||
every parameter set|freeze=1,shift=7,blur=50,gain=100|--set freeze=on --set shift=7 --set blur=0.5 --set gain=1
CASES
else
    echo "ffmpeg not installed: its lv2 filter is not tried"
fi
exit "$status"
