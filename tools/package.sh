#!/usr/bin/env bash
# Builds the release files into one folder, with their SHA-256 sums in SHA256SUMS:
#     tools/package.sh [out dir] [linux build dir] [windows build dir]
#         (default: out/release build build-windows)
# - the Debian package (CPack), checked with lintian: errors fail, warnings are printed;
# - the Windows installer (NSIS, packaging/installer.nsi.in);
# - a tarball per platform with the bundles and a text on where they go (CPack).
# Installs what is missing first (as root), like the set-up commands.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
out="$(realpath -m "${1:-out/release}")"
linux_build="$(realpath -m "${2:-build}")"
windows_build="$(realpath -m "${3:-build-windows}")"

tools/windows/install-deps.sh
tools/install-deps.sh nsis lintian
tools/build.sh "$linux_build"
tools/windows/build.sh "$windows_build"

rm -rf "$out" "$linux_build/packages" "$windows_build/packages"
mkdir -p "$out"

(cd "$linux_build" && cpack -G DEB > cpack-deb.log && cpack -G TGZ > cpack-tgz.log) \
    || { cat "$linux_build"/cpack-*.log; exit 1; }
(cd "$windows_build" && cpack -G TGZ > cpack-tgz.log) || { cat "$windows_build/cpack-tgz.log"; exit 1; }

windows_bundle="$windows_build/ZadazorKeep_artefacts/Release/VST3/Zadazor Keep 7a1e93b2.vst3"
installer="$(sed -n 's/^OutFile "\(.*\)"$/\1/p' "$windows_build/installer.nsi")"
rm -f "$windows_build/$installer"
makensis -V2 -DBUNDLE_KIB="$(du -sk "$windows_bundle" | cut -f1)" "$windows_build/installer.nsi"

cp "$linux_build"/packages/*.deb "$linux_build"/packages/*.tar.gz "$windows_build"/packages/*.tar.gz \
    "$windows_build/$installer" "$out/"

# lintian as root warns about itself; that line is no finding.
lintian --fail-on error "$out"/*.deb 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$out"/*.deb > /dev/null 2>&1 || { echo "lintian reports errors"; exit 1; }

(cd "$out" && sha256sum -- * > SHA256SUMS)
echo "Release files in $out:"
(cd "$out" && ls -l --time-style=+ | sed -n 's/^.* \([0-9]\+\)  *\(.*\)$/  \2 (\1 bytes)/p')
