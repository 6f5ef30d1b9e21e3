#!/usr/bin/env bash
# Replays the committed seed corpus through a built saved-state fuzzer, then fuzzes with the given
# libFuzzer limits (for example -runs=20000 or -max_total_time=120). A crashing input lands in
# artifacts/ beside the fuzzer. Usage: fuzz.sh FUZZER [libFuzzer options...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
fuzzer="$1"
shift

work_dir="$(dirname "$fuzzer")"
corpus="$work_dir/corpus"
artifacts="$work_dir/artifacts"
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
