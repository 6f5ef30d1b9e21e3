#!/usr/bin/env bash
# Makes what the Windows cross build needs inside its build folder, once:
#   <build>/prefix   static libpng and libjpeg, cross-built from Debian's own source packages (the
#                    framework uses the system's codecs, and Debian ships no MinGW builds of them)
# The framework's patched copy is made by the build itself, as for every build
# (cmake/OrbivexFramework.cmake); the cross build needs Debian 12's 7.0.5.
# Usage: prepare.sh <build folder>
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
toolchain="$here/mingw-w64-x86_64.cmake"
jobs=${JOBS:-$(nproc)}
juce_version=7.0.5
juce_cmake=/usr/lib/x86_64-linux-gnu/cmake/JUCE-$juce_version

fail()
{
    echo "prepare.sh: $*" >&2
    exit 1
}

[ -d "$juce_cmake" ] || fail "Debian's JUCE $juce_version is missing ($juce_cmake): the Windows build needs Debian 12's juce-modules-source"

# --- the codecs -------------------------------------------------------------------------------------
prefix="$build/prefix"
if [ ! -f "$prefix/.done" ]; then
    src="$build/codec-sources"
    rm -rf "$src" "$prefix"
    mkdir -p "$src/apt/lists/partial" "$src/apt/cache/archives/partial" "$src/apt/parts" "$src/apt/prefs"

    # A private apt configuration with only a source line for this release's Debian archive: the
    # machine's own configuration and lists stay as they are.
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    mirror=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(LABEL)' |
        awk -v codename="$codename" '$2 == codename && $3 == "Debian" { print $1; exit }')
    [ -n "$mirror" ] || fail "no Debian archive for '$codename' in the apt configuration"
    echo "deb-src $mirror $codename main" > "$src/apt/sources.list"
    apt_private=(-o "Dir::Etc::SourceList=$src/apt/sources.list" -o "Dir::Etc::SourceParts=$src/apt/parts"
        -o "Dir::Etc::PreferencesParts=$src/apt/prefs" -o "Dir::State::Lists=$src/apt/lists"
        -o "Dir::Cache=$src/apt/cache" -o "Debug::NoLocking=1")
    apt-get "${apt_private[@]}" -qq update
    (cd "$src" && apt-get "${apt_private[@]}" -qq source --download-only libpng1.6 libjpeg-turbo)
    # apt checked every file against the archive's signed index; dpkg-source need not check again.
    for dsc in "$src"/*.dsc; do
        (cd "$src" && dpkg-source --no-check -x "$dsc" > /dev/null)
    done

    cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")
    png_dir=$(find "$src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
    jpeg_dir=$(find "$src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
    [ -n "$png_dir" ] && [ -n "$jpeg_dir" ] || fail "the source packages did not unpack"

    cmake -S "$png_dir" -B "$src/build-png" "${cross[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
        -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include > "$src/png.log"
    cmake --build "$src/build-png" --parallel "$jobs" >> "$src/png.log"
    cmake --install "$src/build-png" >> "$src/png.log"

    # Without the SIMD parts, which need nasm; the framework decodes small pictures only.
    cmake -S "$jpeg_dir" -B "$src/build-jpeg" "${cross[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF > "$src/jpeg.log"
    cmake --build "$src/build-jpeg" --parallel "$jobs" >> "$src/jpeg.log"
    cmake --install "$src/build-jpeg" >> "$src/jpeg.log"
    # Debian's libjpeg62-turbo-dev installs the private header too, which the framework's decoder reads.
    cp "$jpeg_dir/jpegint.h" "$prefix/include/"

    # libpng installs libpng16.a beside libpng.a; libjpeg-turbo names its static library libjpeg.a.
    [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/lib/libjpeg.a" ] || fail "the codecs did not build (logs in $src)"
    touch "$prefix/.done"
fi
