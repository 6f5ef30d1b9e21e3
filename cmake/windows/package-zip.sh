#!/usr/bin/env bash
# Makes Orbivex-<version>-windows-x64.zip from the Windows build: the VST3 bundle, the program,
# the licence and a short read-me, under one folder.
# Usage: package-zip.sh <Windows build folder> <config> <version> <output folder>
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
version=$3
out=$(mkdir -p "$4" && cd "$4" && pwd)
name="Orbivex-$version-windows-x64"

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
bash "$here/stage.sh" "$1" "$2" "$staging/$name"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/packaging/windows/README.txt" > "$staging/$name/README.txt"

rm -f "$out/$name.zip"
# Sorted names, no extra attributes, the same modes, and every file at the commit's time (zip keeps local times, so
# read in UTC), so that two builds of one commit give the same archive.
chmod -R u=rwX,go=rX "$staging/$name"
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    find "$staging/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
fi
(cd "$staging" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -D "$out/$name.zip" -@)
echo "$out/$name.zip"
