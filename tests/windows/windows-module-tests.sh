#!/usr/bin/env bash
# Tests the Windows build of the plug-in, as a file and under Wine, against its host contract and
# against the Linux build of the same tree:
#     tests/windows/windows-module-tests.sh <windows build dir> <linux build dir>
# with WINEPREFIX naming an initialised 64-bit Wine prefix. Prints one line per check and fails
# if any check fails.
set -uo pipefail

windows_build="$(realpath "$1")"
linux_build="$(realpath "$2")"
: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix}"
export WINEDEBUG=-all

product="Zadazor Keep 7a1e93b2"
windows_bundle="$windows_build/ZadazorKeep_artefacts/Release/VST3/$product.vst3"
windows_module="$windows_bundle/Contents/x86_64-win/$product.vst3"
linux_bundle="$linux_build/ZadazorKeep_artefacts/Release/VST3/$product.vst3"
wine=/usr/lib/wine/wine64
objdump=x86_64-w64-mingw32-objdump
linux_host="$linux_build/hosts/vst3/zadazor-vst3host"
compare_audio="$linux_build/hosts/vst3/zadazor-compare-audio"
out="$windows_build/module-tests"

rm -rf "$out"
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

expect_same() {
    local name="$1" expected="$2" actual="$3"
    if diff -u "$expected" "$actual" > "$out/diff.txt"; then
        pass "$name"
    else
        fail "$name" "$(cat "$out/diff.txt")"
    fi
}

expect_lines() {
    local name="$1" file="$2" missing
    missing="$(grep -vxF -f "$file" <(cat) || true)"
    if [[ -z $missing ]]; then
        pass "$name"
    else
        fail "$name" "missing from $file:" "$missing"
    fi
}

#==============================================================================
# The module file.

"$objdump" -p "$windows_module" > "$out/headers.txt"

if grep -q 'file format pei-x86-64' "$out/headers.txt" && grep -qE '^\s+DLL$' "$out/headers.txt"; then
    pass "the module is a 64-bit Windows DLL"
else
    fail "the module is a 64-bit Windows DLL" "$(grep -E 'file format|Characteristics' "$out/headers.txt")"
fi

sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' "$out/headers.txt" \
    | sed -n 's/^\s*\[ *[0-9]*\] \([A-Za-z_][A-Za-z0-9_]*\)$/\1/p' | sort > "$out/exports.txt"
expect_same "the module exports exactly InitDll, ExitDll and GetPluginFactory" \
    <(printf '%s\n' ExitDll GetPluginFactory InitDll) "$out/exports.txt"

# A bare Windows offers only its own DLLs: every import must be one of them, not a MinGW runtime.
system32="$WINEPREFIX/drive_c/windows/system32"
foreign=()
while read -r dll; do
    if [[ $dll =~ ^lib || -z "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ]]; then
        foreign+=("$dll")
    fi
done < <(sed -n 's/^\s*DLL Name: //p' "$out/headers.txt")
if ((${#foreign[@]} == 0)); then
    pass "the module imports only Windows system DLLs ($(sed -n 's/^\s*DLL Name: //p' "$out/headers.txt" | tr '\n' ' '))"
else
    fail "the module imports only Windows system DLLs" "not part of Windows: ${foreign[*]}"
fi

windows "$windows_build/vst3host/zadazor-version-info.exe" "$windows_module" > "$out/version.txt"
expect_same "Windows reads the version resource back" - "$out/version.txt" <<'EOF'
fixed.signature: 0xFEEF04BD
fixed.fileVersion: 1.0.0.0
fixed.productVersion: 1.0.0.0
fixed.fileOS: 0x40004
fixed.fileType: 0x2
translation: 040904E4
string.040904E4.CompanyName: Zuridaz
string.040904E4.FileDescription: Zadazor Keep 7a1e93b2
string.040904E4.FileVersion: 1.0.0
string.040904E4.ProductName: Zadazor Keep 7a1e93b2
string.040904E4.ProductVersion: 1.0.0
EOF

#==============================================================================
# What a host learns from the module under Wine, and how that compares with the Linux module.

windows "$windows_build/vst3host/zadazor-vst3host.exe" describe "$windows_bundle" > "$out/describe-windows.txt"
"$linux_host" describe "$linux_bundle" > "$out/describe-linux.txt"

expect_lines "a host under Wine loads the module and reads factory, classes, buses, latency and tail" \
    "$out/describe-windows.txt" <<'EOF'
module.entry: true
factory.vendor: Zuridaz
factory.url: 
factory.email: 
factory.flags: 0x10
factory.classes: 2
class.0.name: Zadazor Keep 7a1e93b2
class.0.category: Audio Module Class
class.0.cid: ABCDEF019182FAEB4475727574433571
class.0.cardinality: 0x7FFFFFFF
class.0.flags: 0x0
class.0.subCategories: Fx
class.0.vendor: Zuridaz
class.0.version: 1.0.0
class.0.unicode.name: Zadazor Keep 7a1e93b2
class.1.name: Zadazor Keep 7a1e93b2
class.1.category: Component Controller Class
class.1.cid: ABCDEF011234ABCD4475727574433571
class.1.cardinality: 0x7FFFFFFF
class.1.flags: 0x0
class.1.subCategories: Fx
class.1.vendor: Zuridaz
class.1.version: 1.0.0
class.1.unicode.name: Zadazor Keep 7a1e93b2
component.controller: ABCDEF011234ABCD4475727574433571
bus.audio.input.0: name "Input", channels 2, type main, flags 0x1
bus.audio.output.0: name "Output", channels 2, type main, flags 0x1
bus.event.input.count: 0
bus.event.output.count: 0
processor.sample32: yes
processor.sample64: no
processor.latency.created: 2048
processor.tail.created: 0xFFFFFFFF
processor.latency.prepared: 2048
processor.tail.prepared: 0xFFFFFFFF
processor.accepts.stereo-stereo: yes
processor.accepts.mono-stereo: no
parameters.count: 5
module.exit: true
EOF

# On Windows the class IDs' bytes lie in COM order (the first word little-endian, the second
# as two swapped 16-bit halves); the words read back are the same on both platforms.
expect_lines "the class IDs are laid out in COM byte order" "$out/describe-windows.txt" <<'EOF'
class.0.tuid: 01EFCDAB8291EBFA4475727574433571
class.1.tuid: 01EFCDAB3412CDAB4475727574433571
EOF

expect_same "the Windows module describes itself as the Linux module does (parameters, texts, programs)" \
    <(grep -v '\.tuid: ' "$out/describe-linux.txt") <(grep -v '\.tuid: ' "$out/describe-windows.txt")

#==============================================================================
# Saved state.

settings=(--set Freeze=1 --set Shift=0.75 --set Blur=0.5 --set Mix=0.25 --set Bypass=1)
windows "$windows_build/vst3host/zadazor-vst3host.exe" state "$windows_bundle" "${settings[@]}" > "$out/state-windows.txt"
"$linux_host" state "$linux_bundle" "${settings[@]}" > "$out/state-linux.txt"

expect_lines "state saved under Wine restores into a new instance, component and controller" \
    "$out/state-windows.txt" <<'EOF'
state.restored: same as saved
state.restored.Freeze: 1
state.restored.Shift: 0.75
state.restored.Blur: 0.5
state.restored.Mix: 0.25
state.restored.Bypass: 1
EOF
expect_same "the Windows module saves the same state bytes as the Linux module" \
    "$out/state-linux.txt" "$out/state-windows.txt"

#==============================================================================
# Audio. Both modules are built from the same sources with the same floating-point settings, and
# every transcendental function the engine's output depends on is the engine's own, built from
# basic IEEE operations; none comes from the C library. So every path, held ones too however long
# the hold, must match bit for bit.
short_input="$out/input.f32"
sox -R -n -r 48000 -c 2 -b 32 -e floating-point -t raw "$short_input" synth 3 pinknoise mix sine 220 vol 0.4

# A held bin's phase advances by the step measured at the capture at every hop, so a step one ulp
# apart would drift further with every second of the hold.
long_input="$out/long-input.f32"
sox -R -n -r 48000 -c 2 -b 32 -e floating-point -t raw "$long_input" synth 75 pinknoise mix sine 220 vol 0.4

# A block of WINDOWS:LINUX gives each side its own block size: automation lands on its sample in
# both modules, so the Windows module in large blocks matches the Linux one in blocks of a sample.
audio_cases=(
    # name                                   input          block  settings
    "dry path (mix 0)|$short_input|512|--set Mix=0"
    "bypass|$short_input|512|--set Bypass=1"
    "default settings|$short_input|333|"
    "full mix, blur and shift, automated|$short_input|480|--set Mix=1 --set Blur=1 --set Shift=0.9 --set Mix=0.6@70000"
    "frozen and released, shifted|$short_input|256|--set Mix=1 --set Blur=0.3 --set Shift=0.7 --set Freeze=1@30000 --set Freeze=0@130000"
    "automation at odd samples, in blocks of 4096 and of 1|$short_input|4096:1|--set Mix=0.7 --set Blur=0.4 --set Freeze=1@30001 --set Shift=0.8@50003 --set Bypass=1@70001 --set Mix=0.9@80005 --set Bypass=0@90007 --set Freeze=0@130001"
    "held for 73 seconds, shift and blur automated|$long_input|441|--set Mix=1 --set Blur=0.6 --set Shift=0.2 --set Freeze=1@96000 --set Shift=0.85@1500000 --set Blur=0.1@2400000"
)

for audio_case in "${audio_cases[@]}"; do
    IFS='|' read -r name input block case_settings <<< "$audio_case"
    IFS=':' read -r windows_block linux_block <<< "$block"
    read -ra case_settings <<< "$case_settings"
    file="$(echo "$name" | tr -c 'a-z0-9\n' '-')"

    windows "$windows_build/vst3host/zadazor-vst3host.exe" process "$windows_bundle" "$input" "$out/$file-windows.f32" \
        --block "$windows_block" "${case_settings[@]}" > /dev/null
    "$linux_host" process "$linux_bundle" "$input" "$out/$file-linux.f32" --block "${linux_block:-$windows_block}" \
        "${case_settings[@]}" > /dev/null

    if result="$("$compare_audio" "$out/$file-linux.f32" "$out/$file-windows.f32")"; then
        pass "audio, $name: Windows matches Linux bit for bit ($result)"
    else
        fail "audio, $name: Windows matches Linux bit for bit" "$result"
    fi
done

finish_checks
