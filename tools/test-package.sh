#!/bin/sh
# Installs the Debian package on a fresh Debian bookworm system, as a user
# does (`apt install ./mosaicor_*.deb`), and runs the installed program there:
# its version, and the installed example rendered without a display. Then
# lintian reads the package. Needs root, debootstrap, lintian and apt's
# network; takes a few minutes, so it is run by hand rather than in CI:
#   sh tools/test-package.sh build/mosaicor_2.3.0_amd64.deb /var/tmp/mosaicor-chroot
# The folder (outside the repository) keeps the base system and debootstrap's
# download cache for the next run; every run installs into a fresh copy.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 PACKAGE.deb FOLDER" >&2
    exit 2
fi
deb=$(realpath "$1")
dir=$(realpath -m "$2")
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap, chroot)" >&2; exit 2; }
[ -f "$deb" ] || { echo "$0: no package $deb" >&2; exit 2; }

mkdir -p "$dir/cache"
if [ ! -x "$dir/base/usr/bin/apt-get" ]; then
    rm -rf "$dir/base"
    debootstrap --variant=minbase --cache-dir="$dir/cache" bookworm "$dir/base" http://deb.debian.org/debian
fi
system=$dir/system
cleanup() {
    umount "$system/proc" 2>/dev/null || true
    umount "$system/dev" 2>/dev/null || true
}
trap cleanup EXIT
cleanup
rm -rf "$system"
cp -a "$dir/base" "$system"
mount --bind /proc "$system/proc"
mount --bind /dev "$system/dev"
cp /etc/resolv.conf "$system/etc/resolv.conf"
cp "$deb" "$system/tmp/"
name=$(basename "$deb")

in_system() {
    chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive sh -c "$1"
}

in_system 'apt-get update -q'
in_system "cd /tmp && apt install -y -q ./$name"
echo "--- installed: $(in_system 'dpkg-query -W -f="\${Package} \${Version} \${Status}" mosaicor')"
in_system 'mosaicor --version'
in_system 'cd /tmp && mosaicor --render /usr/share/doc/mosaicor/examples/example.mosaic /tmp/example.png'
# A PNG file: its signature.
signature=$(od -An -tx1 -N8 "$system/tmp/example.png" | tr -d ' \n')
[ "$signature" = 89504e470d0a1a0a ] || { echo "$0: the rendered example is no PNG file" >&2; exit 1; }
in_system 'mosaicor --frobnicate' 2>"$dir/usage.txt" && status=0 || status=$?
[ "$status" -eq 2 ] || { echo "$0: an unknown option exited with $status, not 2" >&2; exit 1; }
echo "--- the installed program renders the installed example; an unknown option exits 2: $(cat "$dir/usage.txt")"

lintian --fail-on error "$deb"
echo "--- lintian: no errors"
echo "package test: all checks passed"
