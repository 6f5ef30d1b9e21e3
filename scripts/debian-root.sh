#!/usr/bin/env bash
# Tries this checkout as a new user on a bare Debian release meets it:
#   debian-root.sh [release]     (trixie by default; bookworm works too)
#   debian-root.sh [release] --renew-digests     (see below)
# Makes a minimal root of that release with debootstrap (only git, make and ca-certificates added),
# clones the checked-out commit into it and runs the README's test command there. Then it builds
# the source package from the commit as a distribution does (apt-get build-dep, dpkg-buildpackage),
# runs lintian on both packages, installs the package with apt-get, checks the installed binaries'
# hardening, runs the host test on the installed bundles and removes the package again, checking
# that nothing of it is left. The root is removed at the end, failed or
# not, every mount undone first. Needs root and debootstrap; the mirror is the one this machine's
# apt already uses for its own Debian release.
set -euo pipefail
cd "$(dirname "$0")/.."

release=${1:-trixie}
mode=${2:-test}
jobs=${JOBS:-$(nproc)}

# With --renew-digests: the working tree as it is (a look changed and not yet committed) instead of
# the commit, and only the editor's pixel digests of that release's JUCE renewed into this checkout.
case "$mode" in
    test | --renew-digests) ;;
    *)
        echo "usage: debian-root.sh [release] [--renew-digests]" >&2
        exit 2
        ;;
esac

fail()
{
    echo "debian-root: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "debootstrap and chroot need root"
command -v debootstrap > /dev/null || fail "debootstrap is missing (apt-get install debootstrap)"

# The archive that serves this machine's own release; it serves the other releases as well.
host_codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(LABEL)' |
    awk -v codename="$host_codename" '$2 == codename && $3 == "Debian" { print $1; exit }')
[ -n "$mirror" ] || fail "no Debian archive for '$host_codename' in the apt configuration (run apt-get update?)"

commit=$(git rev-parse HEAD)
git_dir=$(cd "$(git rev-parse --git-common-dir)" && pwd)

root=$(mktemp -d "${TMPDIR:-/var/tmp}/orbivex-$release.XXXXXX")
# Its / must be open to the root's own system users (apt's downloads, man-db's triggers).
chmod 755 "$root"

mounts_under_root()
{
    awk -v root="$root" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo
}

# Deepest first, so a mount inside another comes off before it; only then can the root go, and
# --one-file-system keeps rm out of anything still mounted.
cleanup()
{
    local status=$?
    local mount
    for mount in $(mounts_under_root | sort -r); do
        umount "$mount" || umount -l "$mount" || true
    done
    if [ -n "$(mounts_under_root)" ]; then
        echo "debian-root: mounts under $root remain; the root is left in place" >&2
    else
        rm -rf --one-file-system "$root"
    fi
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

stage()
{
    echo "== debian-root ($release): $* ($(date -u +%H:%M:%S))"
}

stage "debootstrap from $mirror"
debootstrap --variant=minbase --include=git,make,ca-certificates "$release" "$root" "$mirror" > "$root.debootstrap.log" 2>&1 ||
    { tail -n 30 "$root.debootstrap.log" >&2; rm -f "$root.debootstrap.log"; fail "debootstrap $release failed"; }
rm -f "$root.debootstrap.log"

# The root is a private mount of its own, so nothing mounted in it (the devpts instance over the
# bound /dev above all) shows up in, or comes off, this machine's own tree.
mount --bind "$root" "$root"
mount --make-private "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --make-private "$root/dev"
mount -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666
mount -t tmpfs tmpfs "$root/dev/shm"
mkdir -p "$root/mnt/orbivex.git"
mount --bind "$git_dir" "$root/mnt/orbivex.git"
mount -o remount,bind,ro "$root/mnt/orbivex.git"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A login's environment, not this one's: no display, no compiler or JUCE settings from outside.
in_root()
{
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -euo pipefail -c "$1"
}

stage "clone $commit"
in_root "git clone -q /mnt/orbivex.git /root/orbivex && cd /root/orbivex && git checkout -q --detach $commit"

if [ "$mode" = --renew-digests ]; then
    stage "the working tree's changes"
    git diff --binary HEAD > "$root/root/working-tree.diff"
    git ls-files -z --others --exclude-standard | tar --null -T - -cf "$root/root/untracked.tar"
    in_root "cd /root/orbivex && git apply --allow-empty /root/working-tree.diff && tar -xf /root/untracked.tar"

    stage "renew the render digests"
    in_root "cd /root/orbivex && make configure > /root/configure.log && cmake --build build --target OrbivexTests --parallel $jobs > /root/build.log &&
        env -u DISPLAY ORBIVEX_RENEW_RENDER_DIGESTS=1 build/tests/OrbivexTests --gtest_filter='EditorRender.*'"
    cp "$root"/root/orbivex/tests/render-digests/*.digests tests/render-digests/
    git diff --stat -- tests/render-digests
    stage "passed"
    exit 0
fi

stage "make test"
in_root "cd /root/orbivex && make test JOBS=$jobs"

# The source package from the commit alone, built the usual way: its build dependencies from
# debian/control, then dpkg-buildpackage, which builds the deliverables itself.
stage "the source package: apt-get build-dep, dpkg-buildpackage, lintian"
in_root "
    version=\$(dpkg-parsechangelog -l /root/orbivex/debian/changelog -S Version)
    mkdir -p /root/source/orbivex-\$version
    git -C /root/orbivex archive HEAD | tar -x -C /root/source/orbivex-\$version
    cd /root/source
    dpkg-source -b orbivex-\$version > /dev/null
    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq ./orbivex-\$version > /dev/null
    cd orbivex-\$version
    dpkg-buildpackage -us -uc -j$jobs > /root/source/dpkg-buildpackage.log 2>&1 || { tail -n 60 /root/source/dpkg-buildpackage.log >&2; exit 1; }
    cd /root/source
    bash /root/orbivex/tests/package/run-lintian.sh orbivex_\${version}_*.changes error,warning
"

stage "install the package, load its bundles, remove it"
in_root '
    cd /root/orbivex
    debs=(/root/source/orbivex_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one package in /root/source" >&2; exit 1; }
    dpkg-deb -f "${debs[0]}" Depends
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${debs[0]}"
    bash tests/package/check-hardening.sh /usr/bin/Orbivex /usr/lib/vst3/Orbivex.vst3/Contents/*-linux/Orbivex.so \
        /usr/lib/lv2/Orbivex.lv2/libOrbivex.so
    env -u DISPLAY build/tests/host/OrbivexHostTests_artefacts/Release/OrbivexHostTests /usr/lib/vst3/Orbivex.vst3
    env -u DISPLAY build/tests/host/OrbivexHostTests_artefacts/Release/OrbivexHostTests /usr/lib/lv2/Orbivex.lv2
    dpkg-query -L orbivex > /tmp/orbivex.files
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq orbivex
    left=()
    while IFS= read -r path; do
        if [ -f "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
    done < /tmp/orbivex.files
    for dir in /usr/lib/vst3/Orbivex.vst3 /usr/lib/lv2/Orbivex.lv2 /usr/share/doc/orbivex; do
        if [ -e "$dir" ]; then left+=("$dir"); fi
    done
    [ ${#left[@]} -eq 0 ] || { echo "apt-get remove left: ${left[*]}" >&2; exit 1; }
    if dpkg-query -W -f="\${Status}" orbivex 2> /dev/null | grep -q "config-files"; then
        echo "apt-get remove left the package configured" >&2
        exit 1
    fi
    echo "the package installed, its bundles loaded from /usr/lib/vst3 and /usr/lib/lv2, and apt-get remove left nothing"
'

stage "passed"
