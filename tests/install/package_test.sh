#!/bin/sh
# Builds the Debian package with CPack, as README.md says, and checks it: its
# file name, the dependencies dpkg-shlibdeps found, every file in its place,
# and no lintian error. (tools/test-package.sh installs it on a fresh system.)
#   package_test.sh <build dir> <version>
set -eu

build_dir=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cpack -G DEB -B "$work" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
deb=$work/mosaicor_${version}_amd64.deb
[ -f "$deb" ] || { fail "cpack made no $(basename "$deb"): $(ls "$work")"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libwxgtk3.2-1 libglib2.0-0; do
    case ", $depends" in
    *", $library "* | *", $library,"* | *", $library") ;;
    *) fail "Depends lacks $library" ;;
    esac
done

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/files"
for file in usr/bin/mosaicor usr/share/mosaicor/Mosaicor.htb usr/share/mosaicor/locale/de/LC_MESSAGES/Mosaicor.mo \
    usr/share/applications/org.quellvane.Mosaicor.desktop usr/share/metainfo/org.quellvane.Mosaicor.metainfo.xml \
    usr/share/mime/packages/mosaicor-layout.xml usr/share/man/man1/mosaicor.1.gz \
    usr/share/bash-completion/completions/mosaicor usr/share/doc/mosaicor/copyright \
    usr/share/doc/mosaicor/changelog.gz usr/share/doc/mosaicor/examples/example.mosaic \
    usr/share/doc/mosaicor/examples/sky.png usr/share/icons/hicolor/scalable/apps/mosaicor.svg \
    usr/share/icons/hicolor/16x16/apps/mosaicor.png usr/share/icons/hicolor/24x24/apps/mosaicor.png \
    usr/share/icons/hicolor/32x32/apps/mosaicor.png usr/share/icons/hicolor/48x48/apps/mosaicor.png \
    usr/share/icons/hicolor/64x64/apps/mosaicor.png usr/share/icons/hicolor/128x128/apps/mosaicor.png \
    usr/share/icons/hicolor/256x256/apps/mosaicor.png; do
    grep -qx "./$file" "$work/files" || fail "the package lacks /$file"
done

if ! lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1; then
    cat "$work/lintian.txt" >&2
    fail "lintian reports errors"
fi
cat "$work/lintian.txt"

[ $failures -eq 0 ] || exit 1
echo "package $(basename "$deb"): all checks passed"
