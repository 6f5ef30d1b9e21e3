#!/usr/bin/env bash
# The Debian package of an existing Release build, made by dpkg-buildpackage from debian/ as a
# distribution makes it, with the build's deliverables instead of a build of its own:
#   build-deb.sh <Release build folder> <output folder>
# dpkg-buildpackage works in the source tree and writes beside it, so it runs on a copy of debian/
# in a folder of its own under the output folder; only the .deb is kept.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
work=$(mktemp -d "$out/.dpkg-buildpackage.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/orbivex-$version"
cp -R "$root/debian" "$work/orbivex-$version/"

if ! (cd "$work/orbivex-$version" && ORBIVEX_BUILD_DIR="$build" dpkg-buildpackage -b -us -uc) > "$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    exit 1
fi
debs=("$work"/orbivex_"$version"_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { cat "$work/build.log" >&2; echo "build-deb.sh: expected one package" >&2; exit 1; }
mv "${debs[0]}" "$out/"
echo "$out/$(basename "${debs[0]}")"
