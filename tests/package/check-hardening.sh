#!/usr/bin/env bash
# Every binary given carries the hardening Debian's packages get, as hardening-check (devscripts)
# reads it from the binary itself:
#   check-hardening.sh <binary>...
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: check-hardening.sh <binary>..." >&2; exit 2; }

# A binary is marked for control-flow protection only when every object linked into it is, the C
# library's start files included; Debian 12's and 13's are not, so there no program or library of
# any package can carry the mark, however it was compiled. The check is left out only then.
options=()
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
if ! grep -q 'x86 feature:.*IBT' <<< "$(readelf -n "/usr/lib/$multiarch/crti.o")"; then
    options+=(--nocfprotection)
    echo "the C library's start files carry no control-flow protection mark: that check is left out"
fi

# Newer hardening-check also asks every binary for arm64's branch protection (BTI and PAC), which
# no x86 binary can have; there the control-flow protection above is its counterpart.
if [ "$(dpkg-architecture -qDEB_HOST_ARCH)" != arm64 ] && grep -q -- --nobranchprotection <<< "$(hardening-check --help 2>&1)"; then
    options+=(--nobranchprotection)
fi

status=0
for binary in "$@"; do
    [ -f "$binary" ] || { echo "FAIL: no binary $binary" >&2; status=1; continue; }
    hardening-check "${options[@]}" "$binary" || status=1
done
exit $status
