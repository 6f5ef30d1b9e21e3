#!/usr/bin/env bash
# Makes Orbivex-<version>-windows-x64.zip from the Windows build: the VST3 bundle, the program,
# the licence and a short read-me, under one folder.
# Usage: package-zip.sh <Windows build folder> <config> <version> <output folder>
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
artefacts="$1/Orbivex_artefacts/$2"
version=$3
out=$(mkdir -p "$4" && cd "$4" && pwd)
name="Orbivex-$version-windows-x64"

for file in "$artefacts/VST3/Orbivex.vst3/Contents/x86_64-win/Orbivex.vst3" "$artefacts/Standalone/Orbivex.exe"; do
    [ -f "$file" ] || { echo "package-zip.sh: $file is missing: run make windows first" >&2; exit 1; }
done

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir "$staging/$name"
cp -R "$artefacts/VST3/Orbivex.vst3" "$staging/$name/"
cp "$artefacts/Standalone/Orbivex.exe" "$staging/$name/"
# The build keeps its symbols for debugging; the archive's binaries do without them.
x86_64-w64-mingw32-strip --strip-unneeded "$staging/$name/Orbivex.exe" "$staging/$name/Orbivex.vst3/Contents/x86_64-win/Orbivex.vst3"
# Windows text files: CRLF line ends, and a name Notepad opens.
sed 's/$/\r/' "$root/LICENSE" > "$staging/$name/LICENSE.txt"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/packaging/windows/README.txt" > "$staging/$name/README.txt"

rm -f "$out/$name.zip"
# Sorted names and no extra attributes, so the same build gives the same archive.
(cd "$staging" && find "$name" | LC_ALL=C sort | zip -q -X -D "$out/$name.zip" -@)
echo "$out/$name.zip"
