#!/usr/bin/env bash
# Runs the two industry validators on a built bundle:
#   validate.sh <Orbivex.vst3> <pluginval> <VST3 validator> [log dir]
# pluginval must pass at strictness 10, the SDK's validator without a finding (its one finding on
# every framework plug-in with a single unnamed program went with the program's name).
set -euo pipefail

bundle=$1
pluginval=$2
validator=$3
log_dir=${4:-${TMPDIR:-/tmp}/orbivex-validate}

fail()
{
    echo "validate: $*" >&2
    exit 1
}

require_tool()
{
    local what=$1 path=$2 variable=$3
    if [ -z "$path" ]; then
        fail "$what not given: set $variable=/path/to/it"
    fi
    if [ ! -x "$path" ]; then
        fail "$what '$path' ($variable) is not an executable file"
    fi
}

[ -d "$bundle" ] || fail "no bundle at $bundle; build it first"
require_tool pluginval "$pluginval" PLUGINVAL
require_tool "the VST 3 validator" "$validator" VST3_VALIDATOR
command -v xvfb-run > /dev/null || fail "xvfb-run is missing (Debian package xvfb); run scripts/install-deps.sh"

bundle=$(cd "$bundle" && pwd)
mkdir -p "$log_dir"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f s", b - a }'; }

# pluginval opens the editor, so it needs a display; the temporary HOME keeps the user's settings
# out of reach, and its own files with it.
start=$(now)
if ! HOME=$home xvfb-run -a "$pluginval" --strictness-level 10 --validate "$bundle" > "$log_dir/pluginval.log" 2>&1; then
    tail -n 30 "$log_dir/pluginval.log" >&2
    fail "pluginval failed on $bundle (whole log: $log_dir/pluginval.log)"
fi
echo "pluginval, strictness 10: passed in $(elapsed "$start" "$(now)") (log: $log_dir/pluginval.log)"

start=$(now)
status=0
HOME=$home "$validator" -e "$bundle" > "$log_dir/vst3-validator.log" 2>&1 || status=$?
finished=$(now)

log=$log_dir/vst3-validator.log
result=$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -n 1 || true)
[ -n "$result" ] || { tail -n 30 "$log" >&2; fail "the VST 3 validator gave no result (exit $status, log: $log)"; }

failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<< "$result")
errors=$(grep -c '^ERROR' "$log" || true)

if [ "$status" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$errors" -eq 0 ]; then
    echo "VST 3 validator: ${result#Result: }, in $(elapsed "$start" "$finished")"
else
    grep -E -B4 '^ERROR|^\[XXXXXXX Failed\]' "$log" >&2 || true
    fail "the VST 3 validator found something: $result (exit $status, log: $log)"
fi
