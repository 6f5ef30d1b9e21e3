#!/usr/bin/env bash
# One X server shared by the GUI tests of a ctest run, so each test is its own entry without a
# server of its own.
#   shared-x.sh start STATE WxH   starts Xvfb on a free display from :120; STATE keeps its display and pid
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
        # A display well above :0, which the framework falls back to when DISPLAY is unset: a
        # headless test must never find this server there.
        display=""
        for candidate in $(seq 120 199); do
            [[ -e "/tmp/.X${candidate}-lock" || -e "/tmp/.X11-unix/X${candidate}" ]] && continue
            setsid Xvfb ":$candidate" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 </dev/null &
            pid=$!
            for _ in $(seq 100); do
                [[ -e "/tmp/.X11-unix/X${candidate}" ]] && break
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            if [[ -e "/tmp/.X11-unix/X${candidate}" ]] && kill -0 "$pid" 2>/dev/null; then
                display=$candidate
                break
            fi
            kill "$pid" 2>/dev/null || true
        done
        if [[ -z "$display" ]]; then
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
