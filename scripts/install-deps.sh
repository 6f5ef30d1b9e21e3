#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the standalone need, on Debian 12
# (bookworm, JUCE 7.0.5) or Debian 13 (trixie, JUCE 8.0.6). Skips what is already there; uses sudo
# only when not running as root. With --windows, only what the Windows cross build and its tests
# need (Debian 12 only: Debian 13's JUCE 8 refuses MinGW).
set -euo pipefail

windows=0
if [ "${1:-}" = "--windows" ]; then
    windows=1
fi

# The compiler's runtime is named after the release's clang (14 or 19). Each release's clang-format
# is its own as well; 19 formats this code exactly as 14 does. Debian 13 moved JACK's command-line
# tools (jack_wait, jack_transport) out of jackd2 into a package of their own.
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
case "$release" in
    12) release_packages=(libclang-rt-14-dev) ;;
    13) release_packages=(libclang-rt-19-dev jack-example-tools) ;;
    *)
        echo "install-deps: this is Debian '${release:-unknown}' (/etc/os-release); the build knows the packages of Debian 12 and 13 only" >&2
        exit 1
        ;;
esac

if [ "$windows" -eq 1 ] && [ "$release" != 12 ]; then
    echo "install-deps: the Windows build is made on Debian 12 (JUCE 7.0.5); this Debian $release's JUCE refuses MinGW" >&2
    exit 1
fi

packages=(
    build-essential cmake make pkg-config git patch
    clang clang-format "${release_packages[@]}"
    juce-modules-source
    libgtest-dev libbenchmark-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev
    libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl-dev
    # the faces in assets/fonts/ are cut from DejaVu Sans with fontTools (tools/fonts/cut-faces.py)
    fonts-dejavu-core python3-fonttools
    # a face the framework would prefer to DejaVu Sans, so the tests see that the product keeps its own
    fonts-liberation
    xvfb xauth xdotool xclip imagemagick x11-utils python3
    # the Python scripts' formatter (`make format`, `make check-format`)
    black
    # `make package` and its tests: dpkg-buildpackage with debhelper, lintian, file for the stripped
    # check and hardening-check (devscripts) for the binaries' hardening
    dpkg-dev debhelper lintian file devscripts
    # what differs when two builds of one commit do not agree (scripts/check-reproducible.sh)
    diffoscope-minimal
    # the end-to-end scripts print the threads of a program that stopped answering
    gdb
    # the LV2 bundle's tests: lv2_validate with the LV2 schemas, sord_validate and sordi under it,
    # lv2ls and lv2info (the same names on Debian 12 and 13)
    lv2-dev sordi lilv-utils
    # an LV2 host for the editor's end-to-end test, on a dummy JACK server of its own, and a
    # window manager for it to run under, as users' hosts do (it takes the keyboard focus on clicks)
    jalv jackd2 openbox
)

# The Windows build: the MinGW compilers and runtime, Debian's MinGW zlib, dpkg-dev for the
# codecs' source packages, Wine to run the tests, wrestool for their resources, zip for the archive,
# NSIS (makensis) for the setup program.
if [ "$windows" -eq 1 ]; then
    packages=(
        build-essential cmake make git juce-modules-source googletest dpkg-dev patch
        g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev
        wine wine64 icoutils zip nsis python3
        xvfb xauth xdotool xclip imagemagick x11-utils
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
