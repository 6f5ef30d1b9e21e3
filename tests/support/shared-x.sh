#!/usr/bin/env bash
# One X server shared by the GUI tests of a ctest run, so each test is its own entry without a
# server of its own.
#   shared-x.sh start STATE WxH   starts Xvfb on a free display; STATE keeps its display and pid
#   shared-x.sh stop STATE        stops that server
#   shared-x.sh run STATE CMD...  runs CMD on that server; without one (test discovery), headless
set -euo pipefail
command=$1
state=$2
shift 2

case "$command" in
    start)
        if [[ -f "$state" ]]; then
            "$0" stop "$state"
        fi
        displayFile=$(mktemp)
        # -displayfd lets the server pick a free display and tell us which.
        setsid Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$displayFile" >/dev/null 2>&1 </dev/null &
        pid=$!
        for _ in $(seq 100); do
            [[ -s "$displayFile" ]] && break
            sleep 0.1
        done
        display=$(tr -d '\n' <"$displayFile")
        rm -f "$displayFile"
        if [[ -z "$display" ]]; then
            kill "$pid" 2>/dev/null || true
            echo "Xvfb did not start" >&2
            exit 1
        fi
        printf '%s %s\n' "$display" "$pid" >"$state"
        echo "Xvfb on :$display (pid $pid)"
        ;;
    stop)
        if [[ -f "$state" ]]; then
            read -r _ pid <"$state"
            kill "$pid" 2>/dev/null || true
            rm -f "$state"
        fi
        ;;
    run)
        if [[ -f "$state" ]]; then
            read -r display _ <"$state"
            DISPLAY=":$display" exec "$@"
        fi
        exec env -u DISPLAY -u WAYLAND_DISPLAY "$@"
        ;;
    *)
        echo "usage: $0 start|stop|run STATE ..." >&2
        exit 2
        ;;
esac
