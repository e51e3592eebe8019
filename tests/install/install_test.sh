#!/bin/sh
# Installs the build tree into a temporary prefix, checks the installed files,
# and starts the installed program as a user would: under LANG=de_DE.UTF-8 its
# window title and its options dialog must be German (the catalog is found
# under the prefix), under LANG=C English, and its Help tool must open the
# installed help book. Needs an X display that does not reset when its last
# client goes (tests/support/with_xvfb.py gives one).
#   install_test.sh <build dir> <source dir>
set -eu

build_dir=$1
source_dir=$2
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

desktop=$prefix/share/applications/org.quellvane.Mosaicor.desktop
[ -f "$desktop" ] || fail "share/applications/org.quellvane.Mosaicor.desktop is missing"
grep -qx 'Exec=mosaicor %f' "$desktop" || fail "the desktop entry does not start mosaicor with the chosen file"
grep -qx 'Icon=mosaicor' "$desktop" || fail "the desktop entry does not name the mosaicor icon"
grep -qx 'MimeType=application/x-mosaicor-layout;' "$desktop" || fail "the desktop entry does not claim layouts"
mime=$prefix/share/mime/packages/mosaicor-layout.xml
cmp -s "$source_dir/data/mosaicor-layout.xml" "$mime" || fail "share/mime/packages/mosaicor-layout.xml is missing or differs"
grep -q 'type="application/x-mosaicor-layout"' "$mime" && grep -q 'pattern="\*\.mosaic"' "$mime" \
    || fail "the layout type does not claim *.mosaic"

for file in share/metainfo/org.quellvane.Mosaicor.metainfo.xml share/man/man1/mosaicor.1.gz \
    share/bash-completion/completions/mosaicor share/doc/mosaicor/copyright share/doc/mosaicor/changelog.gz \
    share/doc/mosaicor/examples/example.mosaic share/icons/hicolor/scalable/apps/mosaicor.svg; do
    [ -s "$prefix/$file" ] || fail "$file is missing or empty"
done
# The installed example renders with the installed program, without a display.
env -u DISPLAY "$prefix/bin/mosaicor" --render "$prefix/share/doc/mosaicor/examples/example.mosaic" "$work/example.png" \
    || fail "the installed example does not render"

for size in 16 24 32 48 64 128 256; do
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

# Waits up to 30 s for a visible window of process $1 whose name matches the
# shell pattern $2 and prints "<window id> <name>".
wait_for_window() {
    deadline=$(($(date +%s) + ${WAIT_SECONDS:-30}))
    while [ "$(date +%s)" -le $deadline ]; do
        for window in $(xdotool search --onlyvisible --pid "$1" --name . 2>/dev/null); do
            name=$(xdotool getwindowname "$window" 2>/dev/null || true)
            case $name in
            $2)
                echo "$window $name"
                return 0
                ;;
            esac
        done
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

list_windows() {
    echo "windows of the program:"
    for window in $(xdotool search --pid "$1" --name . 2>/dev/null); do
        echo "  $window '$(xdotool getwindowname "$window" 2>/dev/null || true)'"
    done
}

# Presses the keys $2 (xdotool's names) in window $1 until a window of process
# $3 named like the pattern $4 opens: a command whose tool is still disabled
# (Help, until the help book is read) ignores its key.
press_until_window() {
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        xdotool windowfocus --sync "$1" key --clearmodifiers "$2"
        if found=$(WAIT_SECONDS=3 wait_for_window "$3" "$4"); then
            echo "$found"
            return 0
        fi
    done
    return 1
}

# Starts the installed program for a user whose language is $1 and checks that
# the main window's title starts with $2; then presses the shortcut $3 and
# checks that a window named like the pattern $4 opens.
check_program() {
    lang=$1
    home=$work/home-$lang
    mkdir -p "$home"
    (cd "$home" && exec env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" \
        HOME="$home" XDG_CONFIG_HOME="$home/.config" "$prefix/bin/mosaicor" 2>"$home/stderr") &
    pid=$!
    # The splash screen has no title, so the title finds the main window.
    if found=$(wait_for_window "$pid" "*Mosaicor*"); then
        main=${found%% *}
        title=${found#* }
        case $title in
        "$2"*) echo "LANG=$lang: main window '$title'" ;;
        *) fail "LANG=$lang: main window title '$title' does not start with '$2'" ;;
        esac
        if found=$(press_until_window "$main" "$3" "$pid" "$4"); then
            echo "LANG=$lang: $3 opened '${found#* }'"
        else
            fail "LANG=$lang: $3 opened no window named like '$4'"
            list_windows "$pid" >&2
        fi
    else
        fail "LANG=$lang: the installed program showed no main window"
        list_windows "$pid" >&2
        cat "$home/stderr" >&2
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
# German: the title and the options dialog; English: the title and the help
# book, which the installed program finds in its data directory.
check_program de_DE.UTF-8 "Unbenannt - Mosaicor [" ctrl+comma "Optionen"
check_program C "Untitled - Mosaicor [" F1 "Help*Mosaicor*"

[ $failures -eq 0 ] || exit 1
echo "installed program: all checks passed"
