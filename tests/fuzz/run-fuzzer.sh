#!/usr/bin/env bash
# Builds the saved-state fuzzer with clang in its own build directory, replays the committed
# seed corpus, then fuzzes with the given libFuzzer limits (for example -runs=20000 or
# -max_total_time=120). Usage: run-fuzzer.sh BUILD_DIR [libFuzzer options...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build_dir="$1"
shift

if ! command -v clang++ > /dev/null; then
    echo "clang++ not found: the fuzzer needs clang and libFuzzer (libclang-rt-14-dev)"
    exit 77
fi

mkdir -p "$build_dir"
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBIVEX_SANITIZER=fuzzer > "$build_dir/configure.log" 2>&1 \
    || { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" --target OrbivexStateFuzzer --parallel "${JOBS:-$(nproc)}"

fuzzer="$(find "$build_dir" -type f -name OrbivexStateFuzzer -perm -u+x | head -n 1)"
corpus="$build_dir/corpus"
artifacts="$build_dir/artifacts"
mkdir -p "$corpus" "$artifacts"

# The framework's singletons live until exit, which LeakSanitizer would otherwise report.
export ASAN_OPTIONS="detect_leaks=1:suppressions=$source_dir/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$source_dir/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$source_dir/tests/sanitizers/ubsan.supp"

# libFuzzer's own failure code is 77, which ctest would take for "skipped".
common=(-error_exitcode=1 -timeout_exitcode=1 -dict="$here/state.dict" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -artifact_prefix="$artifacts/" -print_final_stats=1)

echo "== replaying the seed corpus"
"$fuzzer" "${common[@]}" -runs=0 "$here/corpus"

echo "== fuzzing: $*"
"$fuzzer" "${common[@]}" "$@" "$corpus" "$here/corpus"
