#!/bin/sh
# Times this program's work as whole processes on real-size inputs beside
# libvips, ImageMagick and a floor (one thread of libjpeg-turbo / libpng doing
# the least the work needs), and prints the table README.md shows.
#
# Usage: sh bench/run-all.sh [WORK_DIR]
#   WORK_DIR keeps the generated pictures for the next run (a new temp dir
#   otherwise). BENCH_RUNS (default 3) sets the runs per command,
#   BENCH_DISPLAY the first X display number to try for Xvfb (default 200),
#   BENCH_PNG_FULL=1 saves the PNG row from the 12 MP files as well (about
#   five minutes per command on two cores: zlib level 9). BENCH_ROWS lists the
#   rows to run (jpeg png zoom thumb grid heic webp start; default all).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
bin="$build/bin"
work=${1:-$(mktemp -d)}
runs=${BENCH_RUNS:-3}
mkdir -p "$work"
work=$(cd "$work" && pwd)
in="$work/in"
out="$work/out"
times="$work/times.txt"

need() {
    for command in "$@"; do
        command -v "$command" >/dev/null 2>&1 || {
            echo "run-all.sh needs $command (packages: libvips-tools imagemagick time xvfb" \
                "libjpeg62-turbo-dev libpng-dev libx11-dev)" >&2
            exit 1
        }
    done
}
need vips vipsthumbnail montage mogrify Xvfb cmake
[ -x /usr/bin/time ] || need /usr/bin/time

echo "building in $build ..." >&2
launcher=""
if command -v ccache >/dev/null 2>&1; then
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086 # the launcher options are two words or none
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $launcher >"$work/build.log"
cmake --build "$build" -j2 --target mosaicor minimal_frame construct_save_bench pane_zoom_bench \
    folder_thumbnail_bench make_photos make_heics floor_save floor_decode map_watch >>"$work/build.log" 2>&1 || {
    tail -n 30 "$work/build.log" >&2
    exit 1
}

# The pictures, written once: 20 photographs of 12 MP, 200 of 6 MP alone in
# their folder (the folder pane lists every picture there) and 16 elements of
# 1000x750.
echo "pictures in $in ..." >&2
mkdir -p "$in/photo" "$in/folder" "$in/tile" "$in/heic20" "$in/heic" "$out"
"$bin/make_photos" "$in/photo" photo 20 4000 3000
"$bin/make_photos" "$in/folder" thumb 200 3000 2000
"$bin/make_photos" "$in/tile" tile 16 1000 750
# 200 HEIC files of 12 MP with a 320-pixel thumbnail image each, as phones
# store them: the 20 photographs coded once (a few minutes), each copied ten
# times, alone in their folder.
"$bin/make_heics" "$in/heic20" "$in"/photo/photo-0[01][0-9].jpg
i=0
while [ "$i" -lt 200 ]; do
    name=$(printf 'heic-%03d.heic' "$i")
    [ -e "$in/heic/$name" ] || cp "$(printf '%s/heic20/photo-%03d.heic' "$in" $((i % 20)))" "$in/heic/$name"
    i=$((i + 1))
done
# PATTERN COUNT [REPEATS]: the files PATTERN-000 ... in order, the whole list REPEATS times.
files() {
    r=0
    while [ "$r" -lt "${3:-1}" ]; do
        i=0
        while [ "$i" -lt "$2" ]; do
            printf '%s-%03d.jpg ' "$1" "$i"
            i=$((i + 1))
        done
        r=$((r + 1))
    done
}
photos16=$(files "$in/photo/photo" 16)
photos20=$(files "$in/photo/photo" 20)
photos100=$(files "$in/photo/photo" 20 5)
thumbs=$(files "$in/folder/thumb" 200)
tiles16=$(files "$in/tile/tile" 16)
tiles400=$(files "$in/tile/tile" 16 25)
heics=$(i=0; while [ "$i" -lt 200 ]; do printf '%s/heic/heic-%03d.heic ' "$in" "$i"; i=$((i + 1)); done)
png_files=$tiles16
png_name="save 4x4 of 1000x750 as PNG level 9"
if [ "${BENCH_PNG_FULL:-0}" = 1 ]; then
    png_files=$photos16
    png_name="save 4x4 of 12 MP as PNG level 9"
fi

# Our programs read the options from a settings file of their own: the defaults.
fresh_home() {
    rm -rf "${work:?}/home"
    mkdir -p "$work/home/.config"
}

# measure ROW SIDE COMMAND...: runs the command once under /usr/bin/time and
# adds "ROW|SIDE|seconds peak_kB minor_faults printed..." to the times.
measure() {
    row=$1 side=$2
    shift 2
    fresh_home
    if ! HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        /usr/bin/time -f '%e %M %R' -o "$work/time.txt" "$@" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt"; then
        echo "failed: $*" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    echo "$row|$side|$(cat "$work/time.txt") $(head -n 1 "$work/stdout.txt")" >>"$times"
}

# The same for start-up, timed by map_watch up to the mapping of the main window.
measure_start() {
    row=$1 side=$2
    shift 2
    fresh_home
    if ! HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" DISPLAY=":$display" \
        "$bin/map_watch" "$@" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt"; then
        echo "failed: $*" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    echo "$row|$side|$(cat "$work/stdout.txt")" >>"$times"
}

note() {
    echo "$(date +%T) $*" >&2
}

: >"$times"
# Whether ROW is among BENCH_ROWS (all rows when it is empty).
want() {
    case " ${BENCH_ROWS:-jpeg png zoom thumb grid heic webp start} " in
        *" $1 "*) return 0 ;;
        *) return 1 ;;
    esac
}
# The sides of each row take turns (A B C A B C ...), so that a change in
# the machine's load touches all of them alike.
run=1
want jpeg || run=$((runs + 1))
while [ "$run" -le "$runs" ]; do
    note "run $run of $runs: save 4x4 of 12 MP as JPEG"
    # shellcheck disable=SC2086 # the file lists are meant to split
    {
        measure jpeg Mosaicor "$bin/construct_save_bench" "$out/ours.jpg" 4 $photos16
        measure jpeg libvips vips arrayjoin "$photos16" "$out/vips.jpg[Q=90,subsample-mode=on]" --across 4
        measure jpeg floor "$bin/floor_save" "$out/floor.jpg" jpeg 4 $photos16
    }
    run=$((run + 1))
done
run=1
want png || run=$((runs + 1))
while [ "$run" -le "$runs" ]; do
    note "run $run of $runs: $png_name"
    # shellcheck disable=SC2086
    {
        measure png Mosaicor "$bin/construct_save_bench" "$out/ours.png" 4 $png_files
        measure png libvips vips arrayjoin "$png_files" "$out/vips.png[compression=9,filter=all]" --across 4
        measure png ImageMagick montage -mode concatenate -tile 4x4 -quality 95 $png_files "$out/im.png"
        measure png floor "$bin/floor_save" "$out/floor.png" png 4 $png_files
    }
    run=$((run + 1))
done
rm -f "$out"/*.png "$out"/*.jpg
run=1
want zoom || run=$((runs + 1))
while [ "$run" -le "$runs" ]; do
    note "run $run of $runs: zoom step"
    # shellcheck disable=SC2086
    {
        measure zoom Mosaicor "$bin/pane_zoom_bench" 10 $photos100
        measure zoom libvips vipsthumbnail -s 600x450 -o "$out/%s-zoom.ppm" $photos20
        measure zoom floor "$bin/floor_decode" $photos20
    }
    run=$((run + 1))
done
rm -f "$out"/*.ppm
run=1
want thumb || run=$((runs + 1))
while [ "$run" -le "$runs" ]; do
    note "run $run of $runs: thumbnails"
    # shellcheck disable=SC2086
    {
        measure thumb Mosaicor "$bin/folder_thumbnail_bench" "$in/folder" 200
        measure thumb libvips vipsthumbnail -s 128 -o "$out/%s-vips.jpg" $thumbs
        measure thumb ImageMagick mogrify -path "$out" -format jpg -thumbnail 128x128 $thumbs
    }
    rm -f "$out"/*.jpg
    run=$((run + 1))
done
run=1
want grid || run=$((runs + 1))
while [ "$run" -le "$runs" ]; do
    note "run $run of $runs: save 20x20 of 1000x750 (20000x15000) as JPEG"
    # shellcheck disable=SC2086
    {
        measure grid Mosaicor "$bin/construct_save_bench" "$out/ours.jpg" 20 $tiles400
        measure grid libvips vips arrayjoin "$tiles400" "$out/vips.jpg[Q=90,subsample-mode=on]" --across 20
        measure grid floor "$bin/floor_save" "$out/floor.jpg" jpeg 20 $tiles400
    }
    run=$((run + 1))
done
rm -f "$out"/*.jpg
run=1
want heic || run=$((runs + 1))
while [ "$run" -le "$runs" ]; do
    note "run $run of $runs: thumbnails of 200 HEIC files"
    # shellcheck disable=SC2086
    {
        measure heic Mosaicor "$bin/folder_thumbnail_bench" "$in/heic" 200
        measure heic libvips vipsthumbnail -s 128 -o "$out/%s-vips.jpg" $heics
    }
    rm -f "$out"/*.jpg
    run=$((run + 1))
done
run=1
want webp || run=$((runs + 1))
while [ "$run" -le "$runs" ]; do
    note "run $run of $runs: save 4x4 of 12 MP as WebP"
    # shellcheck disable=SC2086
    {
        measure webp Mosaicor "$bin/construct_save_bench" "$out/ours.webp" 4 $photos16
        measure webp libvips vips arrayjoin "$photos16" "$out/vips.webp[Q=90]" --across 4
    }
    run=$((run + 1))
done
rm -f "$out"/*.webp

if ! want start; then
    awk -v png_name="$png_name" -f "$root/bench/table.awk" "$times"
    echo "Raw figures: $times" >&2
    exit 0
fi
# Start-up on an X server of our own.
. "$root/bench/xvfb.sh"
start_xvfb "$work"
run=1
while [ "$run" -le "$((runs + 2))" ]; do
    note "run $run of $((runs + 2)): start-up"
    measure_start start Mosaicor "Mosaicor [" "$bin/mosaicor"
    measure_start start "minimal wx frame" "Minimal frame" "$bin/minimal_frame"
    run=$((run + 1))
done

awk -v png_name="$png_name" -f "$root/bench/table.awk" "$times"
echo "Raw figures: $times" >&2
