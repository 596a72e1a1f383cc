# Shared by the Ardour checks (sourced): the song, and a project with the plug-in on a track that
# plays it. Ardour 7.3's scripting cannot import a file, so create-session.lua records a second and
# the song's audio replaces what it recorded.

# make_song DIR RATE FRAMES VOICE_SECONDS: DIR/song.wav, a sentence starting VOICE_SECONDS in, over
# a plucked chord from the start, the chord louder on the left, silence to the end.
make_song() {
  local s="$1" rate="$2" frames="$3" voice_at="$4"
  espeak-ng -s 140 -w "$s/speech.wav" "Hold this moment, and let it ring while the words go on."
  sox -V1 "$s/speech.wav" -r "$rate" -c 1 -e floating-point -b 32 "$s/voice.wav" pad "$voice_at" 0
  sox -V1 -n -r "$rate" -c 1 -e floating-point -b 32 "$s/chord.wav" synth 3 pluck A2 pluck E3 pluck C#4 gain -14 fade 0 0 1.5
  sox -V1 -m -v 1 "$s/voice.wav" -v 1 "$s/chord.wav" "$s/left.wav"
  sox -V1 -m -v 1 "$s/voice.wav" -v 0.5 "$s/chord.wav" "$s/right.wav"
  sox -V1 -M "$s/left.wav" "$s/right.wav" -e floating-point -b 32 "$s/song.wav" pad 0 "$((frames / rate + 1))" trim 0 "${frames}s"
  [[ "$(soxi -s "$s/song.wav")" == "$frames" ]]
}

# create_project OUT PLUGIN-NAME BUFFER-SIZE RATE KIND SONG.wav: OUT/project playing the song
# through the plug-in (KIND VST3, or LV2 with its URI as the name); the log is OUT/create.log.
create_project() {
  local out="$1" f channel
  timeout 300 nice -n 10 ardour7-lua "$here/create-session.lua" "$out/project" "$2" "$3" "$4" "$5" > "$out/create.log" 2>&1 || true
  grep -q '^created' "$out/create.log" || { cat "$out/create.log"; echo "creating the project failed"; return 1; }
  local recorded=("$out"/project/interchange/project/audiofiles/*.wav)
  [[ ${#recorded[@]} -eq 2 ]] || { echo "expected two recorded files: ${recorded[*]}"; return 1; }
  for f in "${recorded[@]}"; do
    channel=1; [[ "$f" == *%R.wav ]] && channel=2
    sox -V1 "$6" -e floating-point -b 32 "$f" remix $channel
  done
  rm -rf "$out/project/peaks/"*
}
