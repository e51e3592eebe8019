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

# The options store writes its settings at exit: keep them out of the user's home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

if [ ! -e "$work/tile-00-00.jpg" ]; then
    "$bench" generate "$work" "$columns" "$rows" "$width" "$height"
fi
# Named tile-ROW-COLUMN, so sorting gives the row-major order both peers fill in.
tiles=$(ls "$work"/tile-*.jpg | sort | tr '\n' ' ')

# Runs a command $runs times under /usr/bin/time; prints the best wall time
# in ms, the largest peak resident size in MB and the best number the command
# printed itself (our save time), or "-".
measure() {
    best="" peak=0 inner=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >"$work/stdout.txt" 2>/dev/null
        read -r seconds kilobytes <"$work/time.txt"
        ms=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 }')
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
        if [ "$kilobytes" -gt "$peak" ]; then peak=$kilobytes; fi
        printed=$(head -n 1 "$work/stdout.txt")
        case "$printed" in
            ''|*[!0-9]*) ;;
            *) if [ -z "$inner" ] || [ "$printed" -lt "$inner" ]; then inner=$printed; fi ;;
        esac
        i=$((i + 1))
    done
    echo "$best $((peak / 1024)) ${inner:--}"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}

echo "grid ${columns}x${rows} of ${width}x${height} JPEGs, output $((columns * width))x$((rows * height)); best of $runs runs"
printf '%-5s %-22s %9s %8s %11s %11s\n' format tool wall_ms peak_MB time_ratio mem_ratio
for format in jpg png; do
    # The same encoder settings everywhere: JPEG quality 90 with 4:2:0
    # chroma subsampling (what this program writes), PNG zlib level 9 (our
    # default PngCompressionLevel) with adaptive row filters.
    if [ "$format" = jpg ]; then
        im_options="-quality 90 -sampling-factor 2x2"
        vips_target="$work/vips.jpg[Q=90,subsample-mode=on]"
    else
        im_options="-quality 95"
        vips_target="$work/vips.png[compression=9,filter=all]"
    fi
    set -- $(measure "$bench" save "$work" "$columns" "$rows" "$work/ours.$format")
    ours_wall=$1 ours_peak=$2 ours_save=$3
    # shellcheck disable=SC2086 # word splitting of the option and file lists is intended
    set -- $(measure montage -mode concatenate -tile "${columns}x${rows}" $im_options $tiles "$work/im.$format")
    im_wall=$1 im_peak=$2
    set -- $(measure vips arrayjoin "$tiles" "$vips_target" --across "$columns")
    vips_wall=$1 vips_peak=$2

    printf '%-5s %-22s %9s %8s %11s %11s\n' "$format" "mosaicor (save only)" "$ours_save" "-" - -
    printf '%-5s %-22s %9s %8s %11s %11s\n' "$format" "mosaicor (process)" "$ours_wall" "$ours_peak" - -
    printf '%-5s %-22s %9s %8s %11s %11s\n' "$format" "montage" "$im_wall" "$im_peak" \
        "$(ratio "$ours_save" "$im_wall")" "$(ratio "$ours_peak" "$im_peak")"
    printf '%-5s %-22s %9s %8s %11s %11s\n' "$format" "vips arrayjoin" "$vips_wall" "$vips_peak" \
        "$(ratio "$ours_save" "$vips_wall")" "$(ratio "$ours_peak" "$vips_peak")"
done
echo "time_ratio = mosaicor save / peer process; mem_ratio = mosaicor process peak / peer peak (below 1: mosaicor is better)"
