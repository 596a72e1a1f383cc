#!/usr/bin/env bash
# Checks that Ardour 7.3 bounces the same song to the same audio, whatever its buffer size and
# whatever played before, and that zadazor-render gives that audio too. Run by hand (Ardour itself
# sometimes crashes as it exits, so this is no part of tools/test.sh):
#
#   tools/ardour/bounce-check.sh BUNDLE.vst3 ZADAZOR-RENDER OUT-DIR
#
# It builds a 48 kHz project (Dummy backend) with one stereo track holding a spoken sentence over a
# plucked chord, the VST3 on it, and freeze, shift and mix automation on exact odd samples; exports
# it twice at each buffer size (the second pass after playing part of the song, so the plug-in has
# a history), renders the song with zadazor-render, and prints for each pair where the files first
# differ, by how much at most, and from which frame on they are identical. Last it plays the song in
# real time, records the plug-in track on a second track (fully wet) and changes the buffer size
# from 256 to 1024 while the plug-in holds, reporting digital silence and the largest step there.
# Needs: ardour (Debian's 7.3), sox, espeak-ng, python3. BUFFER_SIZES overrides "64 256 1024 2048".
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
[[ $# -eq 3 ]] || { sed -n '2,14p' "${BASH_SOURCE[0]}" | cut -c3-; exit 2; }
bundle="$(realpath "$1")"
render="$(realpath "$2")"
out="$(mkdir -p "$3" && realpath "$3")"
buffer_sizes=(${BUFFER_SIZES:-64 256 1024 2048})
rate=48000
song_frames=$((6 * rate))
plugin_name="Zadazor Keep 7a1e93b2"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
format_id=8c5e2f7a-64b1-4c0e-9a53-0d7f3b9e2a61
preset_id=8c5e2f7a-64b1-4c0e-9a53-0d7f3b9e2a62

# Starting values at sample 0, then steps; SAMPLE:PARAM=VALUE in the plug-in's units.
changes=(0:freeze=off 0:shift=0 0:mix=0.5
         40003:shift=6 60001:freeze=on 90007:mix=0.75 150011:freeze=off 200003:freeze=on)

# Ardour reads its settings, plug-in cache and VST3 folder (~/.vst3) from here only.
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/config" XDG_CACHE_HOME="$out/home/cache"
rm -rf "$HOME" "$out/project" "$out/exports" "$out/song"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/export" "$out/exports" "$out/song"
ln -s "$bundle" "$HOME/.vst3/$plugin_name.vst3"
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$HOME/.vst3/$plugin_name.vst3" > "$out/scan.log" 2>&1

cat > "$XDG_CONFIG_HOME/ardour7/export/check-float.format" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="Check float WAV" id="$format_id" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="SR_Session"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="no" dbfs="0" lufs="-23" dbtp="-1"/>
    <Silence>
      <Start><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></Start>
      <End><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></End>
    </Silence>
  </Processing>
</ExportFormatSpecification>
XML
cat > "$XDG_CONFIG_HOME/ardour7/export/check-float.preset" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$preset_id" name="Check float WAV">
  <ExportFormat id="$format_id"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
XML

s="$out/song"
make_song "$s" $rate $song_frames 0.3

# Ardour runs; some runs die on the way out (heap corruption) and some write damaged samples, so a
# run counts if its file is whole; a damaged file is kept beside the others as *.damaged-N.wav.
ardour() { timeout 300 nice -n 10 ardour7-lua "$@"; }
whole() { python3 "$here/wavdiff.py" --whole "$1" "$song_frames"; }

create_project "$out" "$plugin_name" 256 $rate VST3 "$s/song.wav"
python3 "$here/place-song.py" "$out/project/song.ardour" "$song_frames" "${changes[@]}"
cp "$out/project/song.ardour" "$out/project/song.ardour.placed"

export_pass() { # buffer size, name, pre-roll seconds
  local attempt file="$out/exports/$2.wav"
  for attempt in 1 2 3; do
    cp "$out/project/song.ardour.placed" "$out/project/song.ardour"
    rm -rf "$file" "$out/exports/$2"
    mkdir "$out/exports/$2"
    ardour "$here/export.lua" "$out/project" "$1" "$preset_id" "$out/exports/$2" "$2" "$3" > "$out/exports/$2.log" 2>&1 || true
    mv "$out/exports/$2/"*.wav "$file" 2>/dev/null || true
    rm -rf "$out/exports/$2"
    whole "$file" && return 0
    echo "  $2: attempt $attempt not whole, again"
    [[ -f "$file" ]] && mv "$file" "$out/exports/$2.damaged-$attempt.wav"
  done
  echo "  $2: no whole export"; return 1
}

names=()
for bs in "${buffer_sizes[@]}"; do
  export_pass "$bs" "bs$bs-a" 0 && names+=("bs$bs-a")
  export_pass "$bs" "bs$bs-b" 0.7 && names+=("bs$bs-b")
done

# The render as the README promises it, and renders after S samples of silence (S a multiple of 16
# below one hop), which is what an export equals when the hop grid counts from the last activation.
# (sox would round the rendered floats, so the silence is skipped in the comparison instead.)
render_song() { # input, output, samples of silence in front, block size
  local args=(--quiet --plugin "$bundle" --compensate-latency --block "$4") c sample setting
  for c in "${changes[@]}"; do
    sample=${c%%:*}; setting=${c#*:}
    if [[ $sample == 0 ]]; then args+=(--set "$setting")
    else args+=(--at "$(python3 -c "print(($sample + $3 - 0.5) / $rate)"):$setting"); fi
  done
  "$render" "$1" "$2" "${args[@]}"
  echo "$render $1 $2 ${args[*]}" >> "$out/render-commands.txt"
}
rm -f "$out/render-commands.txt"
for block in 512 64; do
  render_song "$s/song.wav" "$out/exports/render-$block.wav" 0 $block
  names+=("render-$block")
done
mkdir -p "$out/renders-after-silence"
for ((silence = 0; silence < 256; silence += 16)); do
  sox -V1 "$s/song.wav" "$s/padded.wav" pad ${silence}s 0
  render_song "$s/padded.wav" "$out/renders-after-silence/$silence.wav" $silence 512
done

echo "Pairs (frames of the song; latency and hop 2048 + 256 samples):"
for ((i = 0; i < ${#names[@]}; i++)); do
  for ((j = i + 1; j < ${#names[@]}; j++)); do
    printf '  %-12s %-12s ' "${names[i]}" "${names[j]}"
    python3 "$here/wavdiff.py" "$out/exports/${names[i]}.wav" "$out/exports/${names[j]}.wav"
  done
done | tee "$out/report.txt"

echo "Each export against the render after S samples of silence that it agrees with from the earliest frame:"
for name in "${names[@]}"; do
  [[ $name == render-* ]] && continue
  best="" best_from=$((song_frames + 1))
  for ((silence = 0; silence < 256; silence += 16)); do
    line="$(python3 "$here/wavdiff.py" "$out/exports/$name.wav" "$out/renders-after-silence/$silence.wav" $silence)"
    from=0; [[ $line == differ* ]] && from="$(sed -E 's/.*identical from frame ([0-9]+) on.*/\1/' <<< "$line")"
    (( from < best_from )) && best_from=$from best="S=$silence: $line"
  done
  printf '  %-12s %s\n' "$name" "$best"
done | tee -a "$out/report.txt"

# The hold from 60001 lasts to 150011; the change comes about 2.1 s into the song (wall clock).
hold="$out/hold/project"
rm -rf "$out/hold" && mkdir -p "$out/hold" && cp -a "$out/project" "$hold"
cp "$hold/song.ardour.placed" "$hold/song.ardour"
ardour "$here/hold-buffer-change.lua" "$hold" 256 1024 2.4 3.4 > "$out/hold/hold.log" 2>&1 || true
captured=("$hold"/interchange/project/audiofiles/*Capture*.wav)
if grep -q '^recorded' "$out/hold/hold.log" && [[ ${#captured[@]} -eq 2 ]]; then
  sox -V1 -M "${captured[0]}" "${captured[1]}" "$out/hold/capture.wav"
  printf 'Buffer size 256 -> 1024 while holding, recorded in real time: ' | tee -a "$out/report.txt"
  python3 "$here/wavdiff.py" --gaps "$out/hold/capture.wav" 66000 96000 96000 149000 | tee -a "$out/report.txt"
else
  echo "The real-time hold run failed: see $out/hold/hold.log" | tee -a "$out/report.txt"
fi
