#!/usr/bin/env bash
# Builds the saved-state fuzzer with clang in its own build directory (against JUCE_DIR when set),
# then runs it through fuzz.sh. Usage: run-fuzzer.sh BUILD_DIR [libFuzzer options...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build_dir="$1"
shift

if ! command -v clang++ > /dev/null; then
    echo "clang++ not found: the fuzzer needs clang and libFuzzer (libclang-rt-14-dev)"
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
cmake --build "$build_dir" --target OrbivexStateFuzzer --parallel "${JOBS:-$(nproc)}"

exec bash "$here/fuzz.sh" "$(find "$build_dir" -type f -name OrbivexStateFuzzer -perm -u+x | head -n 1)" "$@"
