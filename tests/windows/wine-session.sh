#!/usr/bin/env bash
# One X server and one private Wine prefix for the Windows build's tests of a ctest run.
#   wine-session.sh start STATE PREFIX WxH   starts Xvfb on a free display from :140 and the prefix's
#                                            wineserver; makes the prefix on first use (wineboot -i),
#                                            and PREFIX.untouched, a copy no test runs in, from
#                                            which a test that needs a new prefix copies one
#   wine-session.sh stop STATE               stops both
#   wine-session.sh run STATE CMD...         runs CMD (a Windows program and its arguments) under Wine
set -euo pipefail
source "$(dirname "$0")/../support/private-xvfb.sh"
command=$1
state=$2
shift 2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

case "$command" in
    start)
        prefix=$1
        if [[ -f "$state" ]]; then
            "$0" stop "$state"
        fi
        start_private_xvfb 140 "$2"
        printf '%s %s %s\n' "$display" "$pid" "$prefix" >"$state"
        export WINEPREFIX=$prefix DISPLAY=":$display"
        if [[ ! -f "$prefix/.orbivex-ready" || ! -f "$prefix.untouched/.orbivex-ready" ]]; then
            rm -rf "$prefix" "$prefix.untouched"
            mkdir -p "$prefix"
            wineboot -i >/dev/null 2>&1
            wineserver -w
            touch "$prefix/.orbivex-ready"
            cp -a "$prefix" "$prefix.untouched"
        fi
        # Kept running for the whole session with the prefix's services, so each test does not start
        # them again; none of them may hold the output of the test that started them, which ctest
        # reads to its end.
        wineserver -p >/dev/null 2>&1 </dev/null
        wineboot >/dev/null 2>&1 </dev/null
        # A crashing test prints its backtrace and ends, rather than waiting on a dialog.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
        echo "Xvfb on :$display (pid $pid), Wine prefix $prefix"
        ;;
    stop)
        if [[ -f "$state" ]]; then
            read -r _ pid prefix <"$state"
            WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
            kill "$pid" 2>/dev/null || true
            rm -f "$state"
        fi
        ;;
    run)
        [[ -f "$state" ]] || { echo "no Wine session ($state): run the start test first" >&2; exit 1; }
        read -r display _ prefix <"$state"
        DISPLAY=":$display" WINEPREFIX=$prefix exec wine "$@"
        ;;
    *)
        echo "usage: $0 start|stop|run STATE ..." >&2
        exit 2
        ;;
esac
