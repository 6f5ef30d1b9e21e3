#!/usr/bin/env bash
# Replays a fuzzer's committed seed corpus, then fuzzes with the given libFuzzer options (for example
# -runs=20000, -max_total_time=120, -jobs=4 -workers=4). New inputs go to corpus/ and crashing ones
# to artifacts/, both in a folder named after the subject beside the fuzzer binary; run the binary
# with such a file to reproduce it.
# Usage: fuzz.sh FUZZER SUBJECT [libFuzzer options...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
fuzzer="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
subject="$2"
shift 2

seeds="$here/corpus/$subject"
work_dir="$(dirname "$fuzzer")/fuzz-$subject"
corpus="$work_dir/corpus"
artifacts="$work_dir/artifacts"
mkdir -p "$corpus" "$artifacts"
[ -d "$seeds" ] || { echo "fuzz.sh: no seed corpus $seeds" >&2; exit 1; }

# The framework's singletons live until exit, which LeakSanitizer would otherwise report.
export ASAN_OPTIONS="detect_leaks=1:suppressions=$source_dir/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$source_dir/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$source_dir/tests/sanitizers/ubsan.supp"

# libFuzzer's own failure code is 77, which ctest would take for "skipped".
common=(-error_exitcode=1 -timeout_exitcode=1 -timeout=10 -rss_limit_mb=2048 -max_len=8192 -artifact_prefix="$artifacts/" -print_final_stats=1)
[ -f "$here/$subject.dict" ] && common+=(-dict="$here/$subject.dict")

# A subject's own options, one a line, after the common ones so that they win.
if [ -f "$here/$subject.options" ]; then
    while read -r option; do
        [ -n "$option" ] && [ "${option#\#}" = "$option" ] && common+=("$option")
    done < "$here/$subject.options"
fi

# -jobs writes a log a worker in the current folder.
cd "$work_dir"

echo "== $subject: replaying the seed corpus ($(find "$seeds" -type f | wc -l) files)"
"$fuzzer" "${common[@]}" -runs=0 "$seeds"

if [ $# -gt 0 ]; then
    echo "== $subject: fuzzing: $*"
    "$fuzzer" "${common[@]}" "$@" "$corpus" "$seeds"
fi
