#!/bin/sh
# Compares this program's output save (composition at full resolution and
# writing) with ImageMagick montage and libvips arrayjoin tiling the same JPEGs
# into one JPEG and one PNG.
# Usage: bench/construct_save_bench.sh BUILD_DIR [WORK_DIR [COLUMNS ROWS WIDTH HEIGHT]]
set -eu

build=${1:?usage: construct_save_bench.sh BUILD_DIR [WORK_DIR [COLUMNS ROWS WIDTH HEIGHT]]}
work=${2:-$(mktemp -d)}
columns=${3:-4}
rows=${4:-4}
width=${5:-2000}
height=${6:-1500}
bench="$build/bin/construct_save_bench"
runs=3
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
. "$(dirname "$0")/bench-common.sh"

# The options store writes its settings at exit: keep them out of the user's home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

# One directory per grid, so a reused WORK_DIR never mixes tiles of two sizes.
tile_dir="$work/tiles-${columns}x${rows}-${width}x${height}"
if [ ! -e "$tile_dir/tile-00-00.jpg" ]; then
    mkdir -p "$tile_dir"
    "$bench" generate "$tile_dir" "$columns" "$rows" "$width" "$height"
fi
# Named tile-ROW-COLUMN, so the sorted glob is the row-major order both peers fill in.
tiles=""
for tile in "$tile_dir"/tile-*.jpg; do
    tiles="${tiles:+$tiles }$tile"
done
grid="${columns}x${rows} of ${width}x${height}"

format='%-5s %-22s %9s %8s %11s %11s\n'
echo "grid $grid JPEGs, output $((columns * width))x$((rows * height)); best of $runs runs"
# shellcheck disable=SC2059 # the format is the same for every line
printf "$format" format tool wall_ms peak_MB time_ratio mem_ratio
for extension in jpg png; do
    # The same encoder settings everywhere: JPEG quality 90 with 4:2:0
    # chroma subsampling (what this program writes), PNG zlib level 9 (our
    # default PngCompressionLevel) with adaptive row filters.
    if [ "$extension" = jpg ]; then
        name=JPEG
        im_options="-quality 90 -sampling-factor 2x2"
        vips_target="$work/vips.jpg[Q=90,subsample-mode=on]"
    else
        name=PNG
        im_options="-quality 95"
        vips_target="$work/vips.png[compression=9,filter=all]"
    fi
    measure "$bench" save "$tile_dir" "$columns" "$rows" "$work/ours.$extension"
    ours_wall=$wall_ms ours_peak=$peak_mb ours_save=$printed
    # shellcheck disable=SC2086 # word splitting of the option and file lists is intended
    measure montage -mode concatenate -tile "${columns}x${rows}" $im_options $tiles "$work/im.$extension"
    im_wall=$wall_ms im_peak=$peak_mb
    measure vips arrayjoin "$tiles" "$vips_target" --across "$columns"
    vips_wall=$wall_ms vips_peak=$peak_mb

    # shellcheck disable=SC2059
    {
        printf "$format" "$extension" "mosaicor (save only)" "$ours_save" "-" - -
        printf "$format" "$extension" "mosaicor (process)" "$ours_wall" "$ours_peak" - -
        printf "$format" "$extension" "montage" "$im_wall" "$im_peak" \
            "$(ratio "$ours_save" "$im_wall")" "$(ratio "$ours_peak" "$im_peak")"
        printf "$format" "$extension" "vips arrayjoin" "$vips_wall" "$vips_peak" \
            "$(ratio "$ours_save" "$vips_wall")" "$(ratio "$ours_peak" "$vips_peak")"
    }
    bench_row "$ours_save" "$im_wall" "$vips_wall" "$ours_peak" "$im_peak" "$vips_peak" "save $grid as $name"
done
echo "time_ratio = mosaicor save / peer process; mem_ratio = mosaicor process peak / peer peak (below 1: mosaicor is better)"
