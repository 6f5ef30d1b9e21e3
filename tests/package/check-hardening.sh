#!/usr/bin/env bash
# Every binary given carries the hardening Debian's packages get, as hardening-check (devscripts)
# reads it from the binary itself:
#   check-hardening.sh <binary>...
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: check-hardening.sh <binary>..." >&2; exit 2; }

# A binary is marked for control-flow protection only when every object linked into it is, the C
# library's start files included; Debian 12's are not, so there no program or library of any package
# can carry the mark, however it was compiled. The check is left out only then.
options=()
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
if ! readelf -n "/usr/lib/$multiarch/crti.o" | grep -q 'x86 feature:.*IBT'; then
    options+=(--nocfprotection)
    echo "the C library's start files carry no control-flow protection mark: that check is left out"
fi

status=0
for binary in "$@"; do
    [ -f "$binary" ] || { echo "FAIL: no binary $binary" >&2; status=1; continue; }
    hardening-check "${options[@]}" "$binary" || status=1
done
exit $status
