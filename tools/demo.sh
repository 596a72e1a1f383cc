#!/usr/bin/env bash
# Builds the plug-in, installs it into ~/.vst3 and ~/.lv2 for the user's hosts, then renders a short demo:
# a spoken sentence over a plucked chord, frozen part-way and shifted up a fifth.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

tools/install-deps.sh
# Only what the demo runs and installs; ./tools/test.sh builds the rest.
tools/build.sh build -- ZadazorKeep_VST3 ZadazorKeep_LV2 zadazor-render
cmake --install build --prefix "$HOME" --component user > /dev/null
echo "Installed: $HOME/.vst3/Zadazor Keep 7a1e93b2.vst3"
echo "           $HOME/.lv2/Zadazor Keep 7a1e93b2.lv2"

out="$root/out/demo"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

espeak-ng -s 140 -w "$work/speech.wav" "Hold this moment, and let it ring while the words go on."
sox -V1 "$work/speech.wav" -r 44100 "$work/voice.wav" pad 0.3 0.2
sox -V1 -n -r 44100 -c 1 "$work/chord.wav" synth 3 pluck A2 pluck E3 pluck C#4 gain -14 fade 0 0 1.5
sox -V1 -m "$work/voice.wav" "$work/chord.wav" "$out/input.wav"

build/renderer/zadazor-render "$out/input.wav" "$out/frozen.wav" --quiet \
    --set shift=7 --set mix=0.6 --at 1.2:freeze=on --tail 2 --compensate-latency \
    --editor-png "$out/editor.png"
sox -V1 "$out/frozen.wav" -n remix 1 spectrogram -x 900 -y 257 -t "Zadazor Keep 7a1e93b2" \
    -c "left channel; freeze on at 1.2 s, shift +7 st, mix 60%" -o "$out/spectrogram.png"

echo "Demo: $out/input.wav (the material)"
echo "      $out/frozen.wav (rendered: freeze on at 1.2 s, shift +7 semitones)"
echo "      $out/spectrogram.png (its spectrogram)"
echo "      $out/editor.png (the editor at the end of the render)"
