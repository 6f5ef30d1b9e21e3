#!/usr/bin/env bash
# Lintian at its pedantic level on a package, or on the source and binary packages a .changes
# names: the given severities fail (errors only unless told), and so does any hardening tag, since
# the binaries are built with every hardening feature; the rest is printed for the log.
#   run-lintian.sh <package.deb | upload.changes> [<severities to fail on, e.g. error,warning>]
set -euo pipefail

package=$1
fail_on=${2:-error}
status=0
report=$(lintian --fail-on "$fail_on" --tag-display-limit 0 --info --pedantic "$package") || status=$?
[ -z "$report" ] || echo "$report"

if grep -E '^[A-Z]: [^ ]+( source)?: hardening-' <<< "$report"; then
    echo "FAIL: lintian finds the binaries short of the hardening they are built with" >&2
    status=1
fi
exit $status
