#!/usr/bin/env bash
# Builds the packages of the checked-out commit once more, from a clone in another folder and at
# another time, and compares them byte for byte with those a first `make package` made:
#   check-reproducible.sh <first build's packages folder> [<first Windows build folder>]
# Every artefact in the folder is compared (the Debian package and the tarball; with a Windows build
# folder given, the zip and the setup program too, that build's codecs reused: they are Debian's own
# sources, not ours). Only the deliverables are built the second time, never the tests. On a
# difference diffoscope (from Debian) shows where the two differ.
# The two halves can also run apart, so that the second build can start before the first is done
# (CI builds it beside other stages):
#   check-reproducible.sh --build <folder> [<Windows build folder>]     the second build, into <folder>
#   check-reproducible.sh --compare <first build's packages folder> <folder>
set -euo pipefail
cd "$(dirname "$0")/.."

usage()
{
    echo "usage: check-reproducible.sh <packages folder> [<Windows build folder>]" >&2
    echo "       check-reproducible.sh --build <folder> [<Windows build folder>]" >&2
    echo "       check-reproducible.sh --compare <packages folder> <folder>" >&2
    exit 2
}

fail()
{
    echo "check-reproducible: $*" >&2
    exit 1
}

jobs=${JOBS:-$(nproc)}

# The first build is of the working tree; the second of the commit. They agree only without changes.
require_clean_tree()
{
    git diff --quiet HEAD -- || fail "the working tree differs from HEAD: commit first, then make package, then check"
}

# build_again <folder> [<Windows build folder>]: the commit cloned into <folder>/src and its
# deliverables packaged in <folder>/src/build-again/packages.
build_again()
{
    local again=$1 first_windows=${2:+$(cd "$2" && pwd)}
    local commit git_dir
    commit=$(git rev-parse HEAD)
    git_dir=$(cd "$(git rev-parse --git-common-dir)" && pwd)
    [ ! -e "$again/src" ] || fail "$again/src exists already"
    mkdir -p "$again"
    git clone -q --no-checkout "$git_dir" "$again/src"
    git -C "$again/src" checkout -q --detach "$commit"

    local make_args=(package JOBS="$jobs" BUILD_DIR=build-again)
    if [ -n "$first_windows" ]; then
        [ -d "$first_windows/prefix" ] || fail "no codecs in $first_windows/prefix: run make windows first"
        mkdir -p "$again/src/build-again-windows"
        cp -a "$first_windows/prefix" "$again/src/build-again-windows/"
        make_args+=(WINDOWS=1 WINDOWS_DIR=build-again-windows)
    fi

    echo "check-reproducible: building $commit again in $again/src ($(date -u +%H:%M:%S))"
    if ! make -C "$again/src" --no-print-directory "${make_args[@]}" > "$again/make.log" 2>&1; then
        tail -n 40 "$again/make.log" >&2
        fail "the second build failed (whole log: $again/make.log)"
    fi
    echo "check-reproducible: the second build is done ($(date -u +%H:%M:%S))"
}

# compare <first build's packages folder> <folder>: every artefact of the first build against the
# second's of the same name.
compare()
{
    local first again=$2
    first=$(cd "$1" && pwd)
    local artefacts=() artefact
    for artefact in "$first"/orbivex_*.deb "$first"/orbivex-*.tar.gz "$first"/Orbivex-*-windows-x64.zip "$first"/Orbivex-*-windows-x64-setup.exe; do
        [ -f "$artefact" ] && artefacts+=("$(basename "$artefact")")
    done
    [ ${#artefacts[@]} -gt 0 ] || fail "no packages in $first: run make package first"
    # A Windows build made the second time must have its counterparts in the first.
    if compgen -G "$again/src/build-again/packages/Orbivex-*-windows-x64.zip" > /dev/null; then
        printf '%s\n' "${artefacts[@]}" | grep -q -- '-windows-x64\.zip$' || fail "no Windows zip in $first: run make package WINDOWS=1 first"
    fi

    local status=0 second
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
    return $status
}

case "${1:-}" in
    --build)
        [ $# -ge 2 ] && [ $# -le 3 ] || usage
        build_again "$2" "${3:-}"
        ;;
    --compare)
        [ $# -eq 3 ] || usage
        require_clean_tree
        compare "$2" "$3"
        ;;
    "" | -*) usage ;;
    *)
        [ $# -le 2 ] || usage
        require_clean_tree
        [ -d "$1" ] || fail "no folder $1: run make package first"
        again=$(mktemp -d "${TMPDIR:-/tmp}/orbivex-again.XXXXXX")
        trap 'rm -rf "$again"' EXIT
        build_again "$again" "${2:-}"
        compare "$1" "$again"
        ;;
esac
