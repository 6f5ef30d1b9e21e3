#!/usr/bin/env bash
# Builds the fuzzers with clang in a build directory of their own (against JUCE_DIR when set), then
# runs each through fuzz.sh with the given libFuzzer options; FUZZERS names some to run (OrbivexLv2Fuzzer
# or the subject, lv2), all when unset. Usage: run-fuzzer.sh BUILD_DIR [libFuzzer options...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build_dir="$1"
shift

if ! command -v clang++ > /dev/null; then
    echo "clang++ not found: the fuzzers need clang and libFuzzer (libclang-rt-14-dev)"
    exit 1
fi

juce_flags=()
if [ -n "${JUCE_DIR:-}" ]; then
    juce_flags=(-DORBIVEX_JUCE_DIR="$(cd "$JUCE_DIR" && pwd)")
fi

mkdir -p "$build_dir"
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${juce_flags[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBIVEX_SANITIZER=fuzzer > "$build_dir/configure.log" 2>&1 \
    || { cat "$build_dir/configure.log"; exit 1; }

chosen()
{
    [ -z "${FUZZERS:-}" ] && return 0
    for wanted in $FUZZERS; do
        [ "$wanted" = "$1" ] || [ "$wanted" = "$2" ] && return 0
    done
    return 1
}

names=()
while read -r name subject binary; do
    chosen "$name" "$subject" && names+=("$name")
done < "$build_dir/fuzzers.txt"
[ ${#names[@]} -gt 0 ] || { echo "run-fuzzer.sh: no fuzzer named ${FUZZERS:-}" >&2; exit 1; }

cmake --build "$build_dir" --target "${names[@]}" --parallel "${JOBS:-$(nproc)}"

status=0
while read -r name subject binary; do
    chosen "$name" "$subject" || continue
    bash "$here/fuzz.sh" "$binary" "$subject" "$@" < /dev/null || status=1
done < "$build_dir/fuzzers.txt"
exit $status
