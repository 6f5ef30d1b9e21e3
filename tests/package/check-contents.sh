#!/usr/bin/env bash
# What the package puts where, checked on the package itself:
#   check-contents.sh <package.deb> <tarball.tar.gz> <unpacked root>
set -euo pipefail

deb=$1
tarball=$2
root=$3

failures=0
fail()
{
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

bundle_module=usr/lib/vst3/Orbivex.vst3/Contents/x86_64-linux/Orbivex.so
lv2_bundle=usr/lib/lv2/Orbivex.lv2
lv2_module=$lv2_bundle/libOrbivex.so
program=usr/bin/Orbivex
desktop=usr/share/applications/orbivex.desktop

expected=(
    "$bundle_module"
    "$lv2_module"
    "$lv2_bundle/manifest.ttl"
    "$lv2_bundle/dsp.ttl"
    "$lv2_bundle/ui.ttl"
    "$program"
    "$desktop"
    usr/share/doc/orbivex/copyright
    usr/share/doc/orbivex/changelog.gz
    usr/share/man/man1/Orbivex.1.gz
)
for size in 16 32 48 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/orbivex.png")
done

for path in "${expected[@]}"; do
    [ -f "$root/$path" ] || fail "the package has no /$path"
done

# Hosts look for the modules by the bundles' layout, and their loaders only need to read them.
for module in "$bundle_module" "$lv2_module"; do
    [ "$(stat -c %a "$root/$module")" = 644 ] || fail "/$module is not mode 644"
done
[ -x "$root/$program" ] || fail "/$program is not executable"

for binary in "$root/$bundle_module" "$root/$lv2_module" "$root/$program"; do
    file -b "$binary" | grep -q ', stripped' || fail "${binary#"$root"} is not stripped"
done

# Each icon is the size its theme folder says.
for size in 16 32 48 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/orbivex.png
    [ -f "$icon" ] && ! file -b "$icon" | grep -q "PNG image data, $size x $size," && fail "${icon#"$root"} is not $size x $size"
done

# The desktop entry starts what the package puts on the PATH, with the icon it installs.
exec_command=$(sed -n 's/^Exec=//p' "$root/$desktop")
[ -x "$root/usr/bin/$exec_command" ] || fail "the desktop entry runs '$exec_command', which is not in /usr/bin"
icon_name=$(sed -n 's/^Icon=//p' "$root/$desktop")
[ -f "$root/usr/share/icons/hicolor/256x256/apps/$icon_name.png" ] || fail "the desktop entry's icon '$icon_name' is not installed"

head -n 1 "$root/usr/share/doc/orbivex/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -q '^License: GPL-3$' "$root/usr/share/doc/orbivex/copyright" || fail "the copyright file names no GPL-3 licence"

# Every library the two binaries link must come in through Depends, which dpkg-shlibdeps fills.
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6 (>= ' <<< "$depends" || fail "Depends has no versioned libc6, so it was not computed: '$depends'"
depended_packages=$(tr ',' '\n' <<< "$depends" | sed 's/^ *//; s/ .*//')
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for soname in $(objdump -p "$root/$bundle_module" "$root/$lv2_module" "$root/$program" | awk '/NEEDED/ { print $2 }' | sort -u); do
    owner=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)
    if [ -z "$owner" ]; then
        fail "no installed package provides $soname"
    elif ! grep -qxF "$owner" <<< "$depended_packages"; then
        fail "$soname comes from $owner, which Depends lacks: '$depends'"
    fi
done

# The tarball holds the same files, under one top folder instead of /usr.
deb_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
tar_files=$(tar -tzvf "$tarball" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^[^/]*/||' | sort)
[ "$deb_files" = "$tar_files" ] || fail "the tarball and the package hold different files:
$(diff <(echo "$deb_files") <(echo "$tar_files"))"

[ "$failures" -eq 0 ] || exit 1
echo "package contents as expected"
