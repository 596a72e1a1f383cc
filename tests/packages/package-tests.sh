#!/usr/bin/env bash
# Installs and uninstalls the release files as a user does, and checks where everything goes:
#     tests/packages/package-tests.sh <release dir> <linux build dir> <windows build dir>
# with WINEPREFIX naming an initialised 64-bit Wine prefix. Run as root: the Debian package is
# installed into this machine with dpkg -i and removed again with dpkg -r. Prints one line per
# check and fails if any check fails.
set -uo pipefail

release="$(realpath "$1")"
linux_build="$(realpath "$2")"
windows_build="$(realpath "$3")"
: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix}"
export WINEDEBUG=-all

product="Zadazor Keep 7a1e93b2"
package="zadazor-keep-7a1e93b2"
lv2_uri="https://zuridaz.com/plugins/zadazor-keep-7a1e93b2"
linux_host="$linux_build/hosts/vst3/zadazor-vst3host"
windows_host="$windows_build/vst3host/zadazor-vst3host.exe"
compare_audio="$linux_build/hosts/vst3/zadazor-compare-audio"
linux_bundle="$linux_build/ZadazorKeep_artefacts/Release/VST3/$product.vst3"
wine=/usr/lib/wine/wine64
out="$linux_build/package-tests"

rm -rf "$out"
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

check() {
    local name="$1"
    shift
    if "$@" > "$out/check.txt" 2>&1; then
        pass "$name"
    else
        fail "$name" "$(tail -5 "$out/check.txt")"
    fi
}

input="$out/input.f32"
sox -R -n -r 48000 -c 2 -b 32 -e floating-point -t raw "$input" synth 2 pinknoise mix sine 220 vol 0.4

#==============================================================================
# SHA-256 sums.

check "SHA256SUMS matches every release file" bash -c "cd '$release' && sha256sum --quiet -c SHA256SUMS"
for file in "${package}_1.0.0_amd64.deb" "$package-1.0.0-windows-x64-setup.exe" \
    "$package-1.0.0-linux-x86_64.tar.gz" "$package-1.0.0-windows-x64.tar.gz"; do
    check "$file is listed in SHA256SUMS" grep -q " $file\$" "$release/SHA256SUMS"
done

#==============================================================================
# Tarballs: the bundles and the text on where they go, under one folder.

for platform in linux-x86_64 windows-x64; do
    tar -tzf "$release/$package-1.0.0-$platform.tar.gz" > "$out/$platform-tarball.txt"
    expected=("$package-1.0.0-$platform/INSTALL.txt" "$package-1.0.0-$platform/$product.vst3/")
    [[ $platform == linux-x86_64 ]] && expected+=("$package-1.0.0-$platform/$product.lv2/manifest.ttl")
    check "the $platform tarball holds INSTALL.txt and the bundles" grep -qxF -f <(printf '%s\n' "${expected[@]}") "$out/$platform-tarball.txt"
done

#==============================================================================
# The Debian package, installed into this machine and removed again.

if dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q "installed"; then
    fail "the Debian package is not installed before the test" "remove it first: dpkg -r $package"
else
    deb="$release/${package}_1.0.0_amd64.deb"
    check "dpkg -i installs the package" dpkg -i "$deb"
    dpkg -L "$package" > "$out/deb-files.txt"

    check "zadazor-render --help runs from the PATH" bash -c "cd / && zadazor-render --help | grep -q '^Usage: zadazor-render'"
    check "man finds the manual page of zadazor-render" bash -c "man -w zadazor-render | grep -q '^/usr/share/man/man1/zadazor-render.1.gz$'"

    system_bundle="/usr/lib/vst3/$product.vst3"
    check "a VST3 host loads the bundle from /usr/lib/vst3" bash -c "'$linux_host' describe '$system_bundle' | grep -qx 'module.entry: true'"
    "$linux_host" process "$system_bundle" "$input" "$out/deb.f32" --set Mix=0.7 --set Freeze=1@20000 > /dev/null
    "$linux_host" process "$linux_bundle" "$input" "$out/build.f32" --set Mix=0.7 --set Freeze=1@20000 > /dev/null
    check "the installed VST3 bundle plays as the built one, bit for bit" "$compare_audio" "$out/build.f32" "$out/deb.f32"

    # lv2info searches the system's LV2 folders when LV2_PATH is not set.
    check "LV2 hosts find the plug-in in /usr/lib/lv2" bash -c "env -u LV2_PATH HOME=/nonexistent lv2info '$lv2_uri' | grep -q 'Name: *$product'"

    check "dpkg -r removes the package" dpkg -r "$package"
    left=()
    while read -r path; do
        [[ -f $path || -L $path ]] && left+=("$path")
    done < "$out/deb-files.txt"
    for bundle in "/usr/lib/vst3/$product.vst3" "/usr/lib/lv2/$product.lv2"; do
        [[ -e $bundle ]] && left+=("$bundle")
    done
    if ((${#left[@]} == 0)); then
        pass "dpkg -r leaves none of the package's files"
    else
        fail "dpkg -r leaves none of the package's files" "${left[@]}"
    fi
fi

#==============================================================================
# The Windows installer under Wine: silent install, the bundle where the VST3 standard puts
# 64-bit plug-ins, the programs list entry, the installed bundle playing, silent uninstall.

installer="$release/$package-1.0.0-windows-x64-setup.exe"
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Common Files/VST3/$product.vst3"
uninstaller="C:\\Program Files\\Zuridaz\\$product\\uninstall.exe"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zuridaz $product"

# NSIS uninstallers run on from a copy of themselves: wait for every Wine process to end.
settle() { /usr/lib/wine/wineserver -w; }

registry_value() { windows reg query "$key" /v "$1" 2> /dev/null | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }

check "the silent install ends with success and no reboot pending (exit status 0)" timeout 300 "$wine" "$installer" /S
settle
check "the silent install puts the bundle into C:\\Program Files\\Common Files\\VST3" \
    test -f "$installed/Contents/x86_64-win/$product.vst3"

registry="$(printf '%s\n' "DisplayName: $(registry_value DisplayName)" "Publisher: $(registry_value Publisher)" \
    "DisplayVersion: $(registry_value DisplayVersion)" "QuietUninstallString: $(registry_value QuietUninstallString)")"
expected="$(printf '%s\n' "DisplayName: $product" "Publisher: Zuridaz" "DisplayVersion: 1.0.0" \
    "QuietUninstallString: \"$uninstaller\" /S")"
if [[ $registry == "$expected" ]]; then
    pass "the uninstaller is registered with name, maker and version 1.0.0"
else
    fail "the uninstaller is registered with name, maker and version 1.0.0" "$registry"
fi

# The installed bundle, by its Windows path, against the Linux module, bit for bit (see
# windows-module-tests.sh): in bypass, and holding a shifted sound.
windows_path="C:/Program Files/Common Files/VST3/$product.vst3"
for audio_case in "bypass|--set Bypass=1" "frozen and shifted|--set Mix=1 --set Shift=0.7 --set Freeze=1@30000"; do
    IFS='|' read -r name case_settings <<< "$audio_case"
    read -ra case_settings <<< "$case_settings"
    file="$(echo "$name" | tr -c 'a-z0-9\n' '-')"
    windows "$windows_host" process "$windows_path" "$input" "$out/$file-windows.f32" "${case_settings[@]}" > /dev/null
    "$linux_host" process "$linux_bundle" "$input" "$out/$file-linux.f32" "${case_settings[@]}" > /dev/null
    check "the installed Windows bundle plays as the Linux module, bit for bit ($name)" \
        "$compare_audio" "$out/$file-linux.f32" "$out/$file-windows.f32"
done

check "the silent uninstall ends with success (exit status 0)" timeout 300 "$wine" "$uninstaller" /S
settle
check "the silent uninstall removes the bundle" test ! -e "$installed"
check "the silent uninstall removes itself" test ! -e "$drive_c/Program Files/Zuridaz"
if windows reg query "$key" > /dev/null 2>&1; then
    fail "the silent uninstall removes the programs list entry" "$(windows reg query "$key")"
else
    pass "the silent uninstall removes the programs list entry"
fi

finish_checks
