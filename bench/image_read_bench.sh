#!/bin/sh
# Compares this program's thumbnail reading with ImageMagick and libvips on
# the same large JPEGs. Usage: bench/image_read_bench.sh BUILD_DIR [WORK_DIR]
set -eu

build=${1:?usage: image_read_bench.sh BUILD_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
bench="$build/bin/image_read_bench"
runs=5

# Best wall time of $runs runs of a command, in milliseconds.
best_ms() {
    best=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
        i=$((i + 1))
    done
    echo "$best"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}

"$bench" "$work" > "$work/ours.txt"

printf '%-22s %10s %10s %12s %10s %12s %10s\n' file mosaicor scaled10% convert ratio vipsthumb ratio
while read -r name ours scaled; do
    file="$work/$name"
    im=$(best_ms convert "$file" -thumbnail 128x128 "$work/im-thumb.jpg")
    vips=$(best_ms vipsthumbnail "$file" -s 128 -o "$work/vips-thumb.jpg")
    printf '%-22s %10s %10s %12s %10s %12s %10s\n' "$name" "$ours" "$scaled" "$im" \
        "$(ratio "$ours" "$im")" "$vips" "$(ratio "$ours" "$vips")"
done < "$work/ours.txt"
echo "times in ms (best of $runs); ratio = mosaicor thumbnail / peer (below 1: mosaicor is faster)"
echo "peer times include process start and writing the thumbnail file"
