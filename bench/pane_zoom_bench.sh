#!/bin/sh
# Compares the image pane's zoom (a 10 x 10 construct of 20 distinct JPEGs,
# every element reloaded at each zoom step) with ImageMagick and libvips
# scaling the same 20 files to each step, one process per step.
# Usage: bench/pane_zoom_bench.sh BUILD_DIR [WORK_DIR [WIDTH HEIGHT]]
set -eu

build=${1:?usage: pane_zoom_bench.sh BUILD_DIR [WORK_DIR [WIDTH HEIGHT]]}
work=${2:-$(mktemp -d)}
width=${3:-2000}
height=${4:-1500}
bench="$build/bin/pane_zoom_bench"
runs=3
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
. "$(dirname "$0")/bench-common.sh"

# Our binary writes the pictures on its first run and times all steps in
# one process; each step's figure is its best over the runs, and so is
# each peer's below.
i=0
while [ "$i" -lt "$runs" ]; do
    "$bench" "$work" "$width" "$height" >"$work/zoom-ours-$i.txt"
    i=$((i + 1))
done
awk '/^zoom/ { if (!($2 in best) || $4 < best[$2]) best[$2] = $4; if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 } }
     END { for (k = 1; k <= n; ++k) print order[k], best[order[k]] }' "$work"/zoom-ours-*.txt >"$work/zoom-ours.txt"
ours_peak=$(awk '/peak resident memory/ { if ($(NF - 1) > peak) peak = $(NF - 1) } END { print peak + 0 }' \
    "$work"/zoom-ours-*.txt)

set -- "$work/zoom-${width}x${height}-"*.jpg
mkdir -p "$work/zoom-im" "$work/zoom-vips"
format='%-10s %9s %9s %6s %9s %6s\n'
echo "10 x 10 construct of $# distinct ${width}x${height} JPEGs; each step best of $runs runs"
# shellcheck disable=SC2059 # the format is the same for every line
printf "$format" zoom mosaicor mogrify ratio vipsthumb ratio
ours_total=0 im_total=0 vips_total=0 im_peak=0 vips_peak=0
while read -r step ours; do
    # The size our layout gives an element at this zoom: lengths truncated, at least 1.
    box=$(awk -v w="$width" -v h="$height" -v s="$step" \
        'BEGIN { x = int(w * s / 100); y = int(h * s / 100); printf "%dx%d", (x > 1 ? x : 1), (y > 1 ? y : 1) }')
    measure mogrify -path "$work/zoom-im" -format ppm -scale "$step%" "$@"
    im=$wall_ms
    if [ "$peak_mb" -gt "$im_peak" ]; then im_peak=$peak_mb; fi
    measure vipsthumbnail -s "$box" -o "$work/zoom-vips/%s.ppm" "$@"
    vips=$wall_ms
    if [ "$peak_mb" -gt "$vips_peak" ]; then vips_peak=$peak_mb; fi
    # shellcheck disable=SC2059
    printf "$format" "$step %" "$ours" "$im" "$(ratio "$ours" "$im")" "$vips" "$(ratio "$ours" "$vips")"
    ours_total=$((ours_total + ours)) im_total=$((im_total + im)) vips_total=$((vips_total + vips))
done <"$work/zoom-ours.txt"
steps=$(wc -l <"$work/zoom-ours.txt")
# shellcheck disable=SC2059
{
    printf "$format" "all steps" "$ours_total" "$im_total" "$(ratio "$ours_total" "$im_total")" \
        "$vips_total" "$(ratio "$ours_total" "$vips_total")"
    printf "$format" "peak MB" "$ours_peak" "$im_peak" "$(ratio "$ours_peak" "$im_peak")" \
        "$vips_peak" "$(ratio "$ours_peak" "$vips_peak")"
}
echo "times in ms; ratio = mosaicor / peer (below 1: mosaicor is faster or smaller)"
echo "mosaicor reloads 100 elements in its process (20 decodes, box-average scaling, no file written);"
echo "mogrify -scale decodes each file whole and box-averages it; vipsthumbnail shrinks the JPEG while"
echo "decoding and resamples with lanczos3; both are one process per step and write 20 PPM files"
bench_row "$ours_total" "$im_total" "$vips_total" "$ours_peak" "$im_peak" "$vips_peak" \
    "zoom 10x10 of $# ${width}x${height} JPEGs, $((steps)) steps"
