#!/usr/bin/env bash
# Draws the README's pictures of the editor, both views at the default size, with the project's
# render tool:
#   render-docs.sh <orbivex-render> <out dir>                    (make docs: out dir is docs/)
#   render-docs.sh <orbivex-render> <out dir> --check <docs dir>  (fails unless they match docs/)
# Headless and with a temporary HOME, so no display is needed and no settings file of the user's
# changes the size.
set -euo pipefail

render=$1
out=$2
committed=${4:-}

mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

draw()
{
    HOME=$home env -u DISPLAY -u WAYLAND_DISPLAY "$render" "$out/$1" 1180 860 ${2:-}
}

draw editor-timing.png
draw editor-chart.png chart

if [ -n "$committed" ]; then
    stale=()
    for picture in editor-timing.png editor-chart.png; do
        cmp -s "$out/$picture" "$committed/$picture" || stale+=("$picture")
    done
    if [ ${#stale[@]} -gt 0 ]; then
        echo "docs/ is out of date: ${stale[*]} differ from what the editor draws now (in $out)." >&2
        echo "Redraw them with 'make docs' and commit the result." >&2
        exit 1
    fi
    echo "docs/ pictures match the editor"
fi
