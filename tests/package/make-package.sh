#!/usr/bin/env bash
# Makes the package and the tarball from an existing build, as `make package` does, into a folder
# of the test's own, and unpacks the Debian package there as dpkg would install it:
#   make-package.sh <cpack> <CPackConfig.cmake> <build config> <build folder> <out dir>
set -euo pipefail

cpack=$1
config=$2
build_config=$3
build=$4
out=$5

rm -rf "$out"
mkdir -p "$out"

if ! "$cpack" --config "$config" -C "$build_config" -B "$out" > "$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    exit 1
fi
bash "$(dirname "$0")/../../scripts/build-deb.sh" "$build" "$out"

debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb in $out" >&2; exit 1; }
dpkg-deb -x "${debs[0]}" "$out/root"
echo "unpacked ${debs[0]} into $out/root"
