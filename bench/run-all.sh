#!/bin/sh
# Builds the benchmarks in build-bench (Release), runs every one of them with
# small inputs and prints one table: each Mosaicor figure beside ImageMagick
# and libvips doing the same work, as ratios, with peak memory.
# Usage: sh bench/run-all.sh [WORK_DIR]   (needs imagemagick and libvips-tools)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
work=${1:-$(mktemp -d)}
rows="$work/rows.txt"
mkdir -p "$work/read" "$work/save" "$work/zoom"
: >"$rows"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target image_read_bench construct_save_bench pane_zoom_bench -j2 >/dev/null

# Each benchmark's own table goes to WORK_DIR/NAME.txt; its rows go to the
# combined table.
run() {
    name=$1
    shift
    echo "running $name ..." >&2
    if ! BENCH_ROWS="$rows" sh "$root/bench/$name.sh" "$build" "$@" >"$work/$name.txt" 2>&1; then
        cat "$work/$name.txt" >&2
        exit 1
    fi
}
run image_read_bench "$work/read"
run construct_save_bench "$work/save" 4 4 1000 750
run pane_zoom_bench "$work/zoom" 2000 1500

# What starting each peer costs, to weigh against the small figures: the same
# commands on a 64x64 JPEG.
runs=5
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
. "$root/bench/bench-common.sh"
tiny="$work/tiny.jpg"
convert -size 64x64 xc:gray "$tiny"
startup=""
start_up() {
    label=$1
    shift
    measure "$@"
    startup="${startup:+$startup, }$label $wall_ms"
}
start_up convert convert "$tiny" -thumbnail 128x128 "$work/tiny-im.jpg"
start_up vipsthumbnail vipsthumbnail "$tiny" -s 128 -o "$work/tiny-vips.jpg"
start_up montage montage -mode concatenate -tile 1x1 "$tiny" "$work/tiny-im.png"
start_up "vips arrayjoin" vips arrayjoin "$tiny" "$work/tiny-vips.png" --across 1
start_up mogrify mogrify -path "$work" -format ppm -scale 50% "$tiny"

awk '
function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
function row(work, ours, im, imr, vips, vipsr, ours_mb, im_mb, vips_mb) {
    printf "%-40s %11s %14s %6s %10s %6s %11s %8s %8s\n", work, ours, im, imr, vips, vipsr, ours_mb, im_mb, vips_mb
}
BEGIN { row("work", "Mosaicor ms", "ImageMagick ms", "ratio", "libvips ms", "ratio", "Mosaicor MB", "IM MB", "vips MB") }
{
    work = $7
    for (i = 8; i <= NF; ++i) work = work " " $i
    row(work, sprintf("%.0f", $1), $2, ratio($1, $2), $3, ratio($1, $3), $4, $5, $6)
}' "$rows"
cat <<NOTES
ratio = Mosaicor time / peer time: below 1, Mosaicor is faster. Times are the best of several
runs; MB is peak resident memory. Peers are timed as whole processes (start-up and writing
their output included); Mosaicor's times are taken inside the bench process around the work.
- thumbnail: Mosaicor's folder-pane thumbnail (whole decode, box scaling) against
  convert -thumbnail 128x128 and vipsthumbnail -s 128 (which shrinks while decoding)
- save: Mosaicor's output save (tiles decoded again, composed, encoded) against
  montage -mode concatenate and vips arrayjoin, same JPEG quality and PNG zlib level;
  Mosaicor MB is its whole process, which also placed the tiles
- zoom: every step reloads the 100 elements (20 decodes) and keeps them for painting, against
  mogrify -scale N% and vipsthumbnail on the 20 files, one process per step, writing PPM files
Peer start-up in ms (the same command on a 64x64 JPEG; the zoom starts each peer 9 times):
  $startup
Each benchmark's own table: $work/*_bench.txt
NOTES
