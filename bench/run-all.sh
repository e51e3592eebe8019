#!/bin/sh
# Builds the benchmarks in build-bench (Release) and runs every one of them
# with small inputs, printing Mosaicor beside ImageMagick and libvips.
# Usage: sh bench/run-all.sh [WORK_DIR]   (needs imagemagick and libvips-tools)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
work=${1:-$(mktemp -d)}
mkdir -p "$work/read" "$work/save" "$work/zoom"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target image_read_bench construct_save_bench pane_zoom_bench -j2 >/dev/null

# Peak resident size in MB of a command, printed after its own output.
peak() {
    /usr/bin/time -f '%M' -o "$work/peak.txt" "$@"
    echo "peak_MB $(( $(cat "$work/peak.txt") / 1024 ))"
}

echo "== image_read_bench (thumbnails of large JPEGs; ratio = mosaicor / peer)"
peak sh "$root/bench/image_read_bench.sh" "$build" "$work/read"
echo
echo "== construct_save_bench (4 x 4 grid of 1000x750 JPEGs saved as JPEG and PNG)"
sh "$root/bench/construct_save_bench.sh" "$build" "$work/save" 4 4 1000 750
echo
echo "== pane_zoom_bench (10 x 10 construct through the zoom steps; mosaicor only)"
peak "$build/bin/pane_zoom_bench" "$work/zoom"
