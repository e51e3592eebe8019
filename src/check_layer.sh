#!/bin/sh
# check_layer.sh <nm> <model library> [<library it must not use> ...]
#
# Fails when the model library's objects name a toolkit symbol that needs a
# display (a window, frame, dialog, message box, splash screen, control, the
# application object, the busy cursor or a window's DC), or use a symbol that
# one of the other libraries defines. Symbols are read from the objects, so
# whatever header brought a declaration in, its use shows here.
set -eu
export LC_ALL=C
nm=$1
library=$2
shift 2

window_symbol='\bwx(Window|NonOwnedWindow|TopLevelWindow|TopLevelWindows|GetTopLevelParent|Frame|Dialog'
window_symbol="$window_symbol"'|MessageDialog|GenericMessageDialog|MessageBox|SplashScreen|SplashScreenWindow'
window_symbol="$window_symbol"'|Control|PopupWindow|PopupTransientWindow|App|BusyCursor|BeginBusyCursor'
window_symbol="$window_symbol"'|EndBusyCursor|ClientDC|PaintDC|WindowDC|ScreenDC|MemoryDC)(Base|GTK)?\b'

# nm runs on its own so that an unreadable library fails the check.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$nm" -A -C "$library" > "$work/symbols"
"$nm" -u "$library" > "$work/undefined"
status=0

windows=$(grep -E "$window_symbol" "$work/symbols" | sed 's|^[^:]*/||' || true)
if [ -n "$windows" ]; then
    echo "error: $(basename "$library") must run without a display but uses windows:" >&2
    echo "$windows" >&2
    status=1
fi

if [ $# -gt 0 ]; then
    "$nm" --defined-only "$@" > "$work/others"
    awk 'NF == 2 { print $2 }' "$work/undefined" | sort -u > "$work/used"
    awk 'NF == 3 { print $3 }' "$work/others" | sort -u > "$work/defined"
    upward=$(comm -12 "$work/used" "$work/defined" | c++filt)
    if [ -n "$upward" ]; then
        echo "error: $(basename "$library") uses what a library above or beside it defines:" >&2
        echo "$upward" >&2
        status=1
    fi
fi
exit $status
