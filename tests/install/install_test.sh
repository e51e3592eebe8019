#!/bin/sh
# Installs the build tree into a temporary prefix, checks the installed files,
# and starts the installed program as a user would: under LANG=de_DE.UTF-8 its
# window title must be German (the catalog is found under the prefix), under
# LANG=C English. Needs an X display (run it under xvfb-run).
#   install_test.sh <build dir>
set -eu

build_dir=$1
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

# The installed files, each identical to the one the build staged.
[ -x "$prefix/bin/mosaicor" ] || fail "bin/mosaicor is missing or not executable"
cmp -s "$build_dir/bin/mosaicor" "$prefix/bin/mosaicor" || fail "bin/mosaicor differs from the built program"
for file in share/mosaicor/Mosaicor.htb share/mosaicor/locale/de/LC_MESSAGES/Mosaicor.mo; do
    cmp -s "$build_dir/$file" "$prefix/$file" || fail "$file is missing or differs from the staged one"
done

desktop=$prefix/share/applications/mosaicor.desktop
[ -f "$desktop" ] || fail "share/applications/mosaicor.desktop is missing"
grep -qx 'Exec=mosaicor' "$desktop" || fail "the desktop entry does not start mosaicor"
grep -qx 'Icon=mosaicor' "$desktop" || fail "the desktop entry does not name the mosaicor icon"

for size in 16 32 48 64 96 128; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/mosaicor.png
    if [ ! -f "$icon" ]; then
        fail "icon ${size}x${size} is missing"
        continue
    fi
    geometry=$(identify -format '%m %wx%h' "$icon" 2>/dev/null || true)
    [ "$geometry" = "PNG ${size}x${size}" ] || fail "icon ${size}x${size} is '$geometry'"
    # Not blank: a rendered picture has more than one colour.
    colours=$(identify -format '%k' "$icon" 2>/dev/null || echo 0)
    [ "$colours" -gt 1 ] || fail "icon ${size}x${size} has $colours colour(s)"
done

# The title of the program's main window, as a user sees it: the first
# visible window of the process whose name contains "Mosaicor" (the splash
# screen has no title).
main_window_title() {
    tries=0
    while [ $tries -lt 300 ]; do
        for window in $(xdotool search --onlyvisible --pid "$1" --name Mosaicor 2>/dev/null); do
            name=$(xdotool getwindowname "$window" 2>/dev/null || true)
            case $name in
            *Mosaicor*)
                echo "$name"
                return 0
                ;;
            esac
        done
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
        tries=$((tries + 1))
    done
    return 1
}

# Starts the installed program for a user whose language is $1 and checks
# that its window title starts with $2.
check_title() {
    lang=$1
    expected=$2
    home=$work/home-$lang
    mkdir -p "$home"
    (cd "$home" && exec env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" \
        HOME="$home" XDG_CONFIG_HOME="$home/.config" "$prefix/bin/mosaicor") &
    pid=$!
    if title=$(main_window_title "$pid"); then
        case $title in
        "$expected"*) echo "LANG=$lang: window title '$title'" ;;
        *) fail "LANG=$lang: window title '$title' does not start with '$expected'" ;;
        esac
    else
        fail "LANG=$lang: the installed program showed no main window"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

# A German user's system has the German locale; tools/install-deps.sh makes it.
if ! locale -a | grep -qiE '^de_DE\.utf-?8$'; then
    if [ "$(id -u)" -eq 0 ]; then
        localedef -i de_DE -f UTF-8 de_DE.UTF-8
    else
        echo "note: locale de_DE.UTF-8 is missing; run tools/install-deps.sh as root" >&2
    fi
fi
check_title de_DE.UTF-8 "Unbenannt - Mosaicor ["
check_title C "Untitled - Mosaicor ["

[ $failures -eq 0 ] || exit 1
echo "installed program: all checks passed"
