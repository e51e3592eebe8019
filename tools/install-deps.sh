#!/bin/sh
# Installs everything the build, the program and the tests need on Debian bookworm.
# Idempotent: packages already present are left as they are.
# libheif-dev brings bookworm's libheif1 with every codec it uses built in:
# libde265 and dav1d/aom decode HEIC and AVIF, aom encodes the AVIF output,
# and the tests make their HEIC fixtures with x265.
set -e
PACKAGES="build-essential cmake pkg-config gettext zip libwxgtk3.2-dev libjpeg-dev libpng-dev libtiff-dev libglib2.0-dev wx3.2-i18n libgtest-dev
  libheif-dev libwebp-dev
  libx11-dev xvfb xauth xdotool dbus-daemon libglib2.0-bin imagemagick libvips-tools locales python3
  librsvg2-bin man-db desktop-file-utils appstream dpkg-dev file lintian"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
# The translation tests start the program in German.
if ! locale -a | grep -qiE '^de_DE\.utf-?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
