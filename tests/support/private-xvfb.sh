# Sourced by the scripts that keep an X server for a ctest run.
# start_private_xvfb FIRST WxH: starts Xvfb on the first free display from :FIRST up to :199 and
# sets `display` and `pid`; fails when none starts. The displays stay well above :0, which the
# framework falls back to when DISPLAY is unset: a headless test must never find such a server there.
start_private_xvfb()
{
    local first=$1 size=$2 candidate
    display=""
    for candidate in $(seq "$first" 199); do
        [[ -e "/tmp/.X${candidate}-lock" || -e "/tmp/.X11-unix/X${candidate}" ]] && continue
        setsid Xvfb ":$candidate" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 </dev/null &
        pid=$!
        for _ in $(seq 100); do
            [[ -e "/tmp/.X11-unix/X${candidate}" ]] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if [[ -e "/tmp/.X11-unix/X${candidate}" ]] && kill -0 "$pid" 2>/dev/null; then
            display=$candidate
            return 0
        fi
        kill "$pid" 2>/dev/null || true
    done
    echo "Xvfb did not start" >&2
    return 1
}
