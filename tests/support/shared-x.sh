#!/usr/bin/env bash
# One X server shared by the GUI tests of a ctest run, so each test is its own entry without a
# server of its own.
#   shared-x.sh start STATE WxH   starts Xvfb on a free display from :120; STATE keeps its display and pid
#   shared-x.sh stop STATE        stops that server
#   shared-x.sh run STATE CMD...  runs CMD on that server; without one (test discovery), headless
set -euo pipefail
source "$(dirname "$0")/private-xvfb.sh"
command=$1
state=$2
shift 2

case "$command" in
    start)
        if [[ -f "$state" ]]; then
            "$0" stop "$state"
        fi
        start_private_xvfb 120 "$1"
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
