#!/usr/bin/env bash
# Lintian on the package at its pedantic level: errors fail, and so does any hardening tag, since
# the binaries are built with every hardening feature; the other warnings and notes are printed
# for the log.
#   run-lintian.sh <package.deb>
set -euo pipefail

deb=$1
status=0
report=$(lintian --fail-on error --tag-display-limit 0 --info --pedantic "$deb") || status=$?
[ -z "$report" ] || echo "$report"

if grep -E '^[A-Z]: [^ ]+: hardening-' <<< "$report"; then
    echo "FAIL: lintian finds the binaries short of the hardening they are built with" >&2
    status=1
fi
exit $status
