#!/usr/bin/env bash
# Builds the packages of the checked-out commit once more, from a clone in another folder and at
# another time, and compares them byte for byte with those a first `make package` made:
#   check-reproducible.sh <first build's packages folder> [<first Windows build folder>]
# Every artefact in the folder is compared (the Debian package and the tarball; with a Windows build
# folder given, the zip and the setup program too, that build's codecs reused: they are Debian's own
# sources, not ours). Only the deliverables are built the second time, never the tests. On a
# difference diffoscope (from Debian) shows where the two differ.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: check-reproducible.sh <packages folder> [<Windows build folder>]" >&2; exit 2; }
first=$(cd "$1" && pwd)
first_windows=${2:+$(cd "$2" && pwd)}
jobs=${JOBS:-$(nproc)}

fail()
{
    echo "check-reproducible: $*" >&2
    exit 1
}

# The first build is of the working tree; the second of the commit. They agree only without changes.
git diff --quiet HEAD -- || fail "the working tree differs from HEAD: commit first, then make package, then check"
commit=$(git rev-parse HEAD)
git_dir=$(cd "$(git rev-parse --git-common-dir)" && pwd)

artefacts=()
for artefact in "$first"/orbivex_*.deb "$first"/orbivex-*.tar.gz "$first"/Orbivex-*-windows-x64.zip "$first"/Orbivex-*-windows-x64-setup.exe; do
    [ -f "$artefact" ] && artefacts+=("$(basename "$artefact")")
done
[ ${#artefacts[@]} -gt 0 ] || fail "no packages in $first: run make package first"
if [ -n "$first_windows" ]; then
    printf '%s\n' "${artefacts[@]}" | grep -q -- '-windows-x64\.zip$' || fail "no Windows zip in $first: run make package WINDOWS=1 first"
fi

again=$(mktemp -d "${TMPDIR:-/tmp}/orbivex-again.XXXXXX")
trap 'rm -rf "$again"' EXIT
git clone -q --no-checkout "$git_dir" "$again/src"
git -C "$again/src" checkout -q --detach "$commit"

make_args=(package JOBS="$jobs" BUILD_DIR=build-again)
if [ -n "$first_windows" ]; then
    mkdir -p "$again/src/build-again-windows"
    cp -a "$first_windows/prefix" "$again/src/build-again-windows/"
    make_args+=(WINDOWS=1 WINDOWS_DIR=build-again-windows)
fi

echo "check-reproducible: building $commit again in $again/src ($(date -u +%H:%M:%S))"
if ! make -C "$again/src" --no-print-directory "${make_args[@]}" > "$again/make.log" 2>&1; then
    tail -n 40 "$again/make.log" >&2
    fail "the second build failed"
fi

status=0
for artefact in "${artefacts[@]}"; do
    second=$again/src/build-again/packages/$artefact
    if [ ! -f "$second" ]; then
        echo "FAIL: the second build made no $artefact" >&2
        status=1
    elif cmp -s "$first/$artefact" "$second"; then
        echo "same bytes: $artefact ($(sha256sum < "$second" | cut -c1-16))"
    else
        echo "FAIL: $artefact differs between the two builds" >&2
        if command -v diffoscope > /dev/null; then
            diffoscope --text - --max-report-size 200000 "$first/$artefact" "$second" | head -n 300 >&2 || true
        fi
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "check-reproducible: every artefact is the same, byte for byte"
exit $status
