#!/bin/sh
# Compares this program's thumbnail reading with ImageMagick and libvips on
# the same large JPEGs. Usage: bench/image_read_bench.sh BUILD_DIR [WORK_DIR]
set -eu

build=${1:?usage: image_read_bench.sh BUILD_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
runs=5
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
. "$(dirname "$0")/bench-common.sh"

"$build/bin/image_read_bench" "$work" >"$work/ours.txt"

format='%-20s %9s %9s %9s %6s %9s %6s %8s %8s %8s\n'
# shellcheck disable=SC2059 # the format is the same for every line
printf "$format" file mosaicor scaled10% convert ratio vipsthumb ratio ours_MB conv_MB vips_MB
while read -r name ours scaled ours_peak; do
    file="$work/$name"
    measure convert "$file" -thumbnail 128x128 "$work/im-thumb.jpg"
    im=$wall_ms im_peak=$peak_mb
    measure vipsthumbnail "$file" -s 128 -o "$work/vips-thumb.jpg"
    vips=$wall_ms vips_peak=$peak_mb
    # shellcheck disable=SC2059
    printf "$format" "$name" "$ours" "$scaled" "$im" "$(ratio "$ours" "$im")" \
        "$vips" "$(ratio "$ours" "$vips")" "$ours_peak" "$im_peak" "$vips_peak"
    size=${name#bench-}
    bench_row "$ours" "$im" "$vips" "$ours_peak" "$im_peak" "$vips_peak" "thumbnail 128 px of ${size%.jpg} JPEG"
done <"$work/ours.txt"
echo "times in ms (best of $runs); ratio = mosaicor thumbnail / peer (below 1: mosaicor is faster)"
echo "peer times include process start and writing the thumbnail file; peaks are resident MB,"
echo "ours while making the thumbnails inside the bench process, the peers' of their whole process"
