#!/usr/bin/env bash
# After a deliberate change to the editor's look: renews its pixel digests (tests/render-digests/)
# for every framework the project checks, and says which it could not reach and why.
#   this machine's Debian JUCE   7.0.5 on Debian 12, 8.0.6 on Debian 13, in $BUILD_DIR
#   the Windows build            under Wine, in $WINDOWS_DIR (Debian 12 only)
#   the other Debian release     in a bare root of it made by scripts/debian-root.sh (root only)
# Review the changed digests with `git diff tests/render-digests` and the pictures the editor draws
# with orbivex-render before committing them.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
windows=${WINDOWS_DIR:-build-windows}
jobs=${JOBS:-$(nproc)}
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
renewed=()
missed=()

case "$release" in
    12) other=trixie other_name="JUCE 8.0.6 (Debian 13)" here="JUCE 7.0.5 (Debian 12)" ;;
    13) other=bookworm other_name="JUCE 7.0.5 (Debian 12)" here="JUCE 8.0.6 (Debian 13)" ;;
    *)
        echo "renew-digests: this is Debian '${release:-unknown}'; the digests belong to Debian 12's and 13's JUCE" >&2
        exit 1
        ;;
esac

mkdir -p "$build"
log="$build/renew-digests.log"

if { make configure BUILD_DIR="$build" && cmake --build "$build" --target OrbivexTests --parallel "$jobs" &&
    env -u DISPLAY ORBIVEX_RENEW_RENDER_DIGESTS=1 "$build/tests/OrbivexTests" --gtest_filter='EditorRender.*'; } > "$log" 2>&1; then
    renewed+=("$here")
else
    missed+=("$here: its build or its render test failed (log: $log)")
fi

if [ "$release" != 12 ]; then
    missed+=("the Windows build: it is made on Debian 12 only")
elif { make windows-tests WINDOWS_DIR="$windows" JOBS="$jobs" &&
    (cd "$windows" && ORBIVEX_RENEW_RENDER_DIGESTS=1 ctest -R '^(OrbivexWineStart|OrbivexWindowsUnitTests|OrbivexWineStop)$'); } >> "$log" 2>&1; then
    renewed+=("JUCE 7.0.5 for Windows (MinGW, under Wine)")
else
    missed+=("the Windows build: make windows-tests or its unit tests under Wine failed (log: $log)")
fi

if [ "$(id -u)" -ne 0 ]; then
    missed+=("$other_name: making a root of it needs root (run this as root, or scripts/debian-root.sh $other --renew-digests)")
elif ! command -v debootstrap > /dev/null; then
    missed+=("$other_name: debootstrap is missing (apt-get install debootstrap)")
elif JOBS="$jobs" bash scripts/debian-root.sh "$other" --renew-digests > "$build/renew-digests-$other.log" 2>&1; then
    renewed+=("$other_name")
else
    missed+=("$other_name: its root failed (log: $build/renew-digests-$other.log)")
fi

for what in "${renewed[@]}"; do
    echo "renewed:         $what"
done
for what in "${missed[@]}"; do
    echo "NOT renewed:     $what"
done
git diff --stat -- tests/render-digests
[ ${#missed[@]} -eq 0 ]
