#!/bin/sh
# Makes the screenshots of README.md's "First use" (docs/screenshots) with the
# screenshot test, which builds its folder and elements from generated
# pictures: the main window with the folder pane's thumbnails in rows, and the
# options dialog's first page.
# Usage: sh tools/make-screenshots.sh [build directory]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
cmake --build "$build" --target test_app_screenshots_gui
MOSAICOR_SCREENSHOT_DIR=$shots python3 -B "$root/tests/support/with_xvfb.py" --timeout 300 -- \
  "$build/bin/test_app_screenshots_gui"
mkdir -p "$root/docs/screenshots"
cp "$shots/main-window.png" "$root/docs/screenshots/main-window.png"
cp "$shots/options-0.png" "$root/docs/screenshots/options.png"
