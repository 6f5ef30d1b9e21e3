#!/usr/bin/env bash
# Copies what a Windows user gets of the build into a folder, as the zip and the installer carry it:
# the VST3 bundle and the program without their symbols, and the licence as a Windows text file.
# Usage: stage.sh <Windows build folder> <config> <destination folder>
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
artefacts="$1/Orbivex_artefacts/$2"
destination=$3

for file in "$artefacts/VST3/Orbivex.vst3/Contents/x86_64-win/Orbivex.vst3" "$artefacts/Standalone/Orbivex.exe"; do
    [ -f "$file" ] || { echo "stage.sh: $file is missing: run make windows first" >&2; exit 1; }
done

rm -rf "$destination"
mkdir -p "$destination"
cp -R "$artefacts/VST3/Orbivex.vst3" "$destination/"
cp "$artefacts/Standalone/Orbivex.exe" "$destination/"
# The build keeps its symbols for debugging; what users get does without them. strip stamps the PE
# header with the time it runs unless given one: the commit's (SOURCE_DATE_EPOCH, which the Makefile
# sets), so that two builds of one commit stage the same bytes, or else the built file's.
strip_as_built()
{
    SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(stat -c %Y "$1")} x86_64-w64-mingw32-strip --strip-unneeded "$2"
}
strip_as_built "$artefacts/Standalone/Orbivex.exe" "$destination/Orbivex.exe"
strip_as_built "$artefacts/VST3/Orbivex.vst3/Contents/x86_64-win/Orbivex.vst3" \
    "$destination/Orbivex.vst3/Contents/x86_64-win/Orbivex.vst3"
# Windows text files: CRLF line ends, and a name Notepad opens.
sed 's/$/\r/' "$root/LICENSE" > "$destination/LICENSE.txt"
