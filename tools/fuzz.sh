#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz and runs each of them for a bounded
# time, both at once, from generated seed pictures.
# Usage: tools/fuzz.sh [SECONDS_PER_FUZZER]   (default 600)
# Findings land in build-fuzz/findings/<fuzzer>/; logs in build-fuzz/<fuzzer>.log.
set -eu

seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOSAICOR_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$instrument" >/dev/null
cmake --build "$build" --target exif_orientation_fuzzer image_read_fuzzer -j2

# Seeds: small pictures of every format the reader handles, JPEG and TIFF
# with each Exif orientation (ImageMagick), HEIC, AVIF and WebP (libvips).
# The Exif fuzzer's first byte picks the format (modulo 3: JPEG, TIFF, WebP).
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/image" "$seeds/exif"
for orientation in TopLeft TopRight BottomRight BottomLeft LeftTop RightTop RightBottom LeftBottom; do
    convert -size 9x6 gradient:red-blue -orient "$orientation" "$seeds/image/$orientation.jpg"
    convert -size 9x6 gradient:green-yellow -orient "$orientation" -compress None "$seeds/image/$orientation.tif"
    { printf '\000'; cat "$seeds/image/$orientation.jpg"; } > "$seeds/exif/$orientation.jpg"
    { printf '\001'; cat "$seeds/image/$orientation.tif"; } > "$seeds/exif/$orientation.tif"
done
convert -size 9x6 gradient:red-blue -endian MSB -orient RightTop "$seeds/image/big-endian.tif"
{ printf '\001'; cat "$seeds/image/big-endian.tif"; } > "$seeds/exif/big-endian.tif"
convert -size 9x6 gradient:red-blue "$seeds/image/plain.png"
convert -size 9x6 gradient:red-blue PNG8:"$seeds/image/palette.png"
convert -size 9x6 gradient:red-blue -alpha set -channel A -evaluate set 50% "$seeds/image/alpha.png"
convert -size 9x6 gradient:red-blue "$seeds/image/plain.bmp"
convert -size 9x6 gradient:red-blue "$seeds/image/plain.gif"
# The toolkit's own decoders of the rarer formats are tried too.
for format in pcx ppm pgm pbm tga ico xpm; do
    convert -size 9x6 gradient:red-blue "$seeds/image/plain.$format"
done
convert -size 9x6 gradient:red-blue -compress RLE "$seeds/image/rle.tga"
convert -size 9x6 gradient:red-blue -colors 8 -type Palette "$seeds/image/palette.tga"
# The formats with decoders of their own (libheif, libwebp), written by libvips:
# HEIC, AVIF, lossy and lossless WebP, and each with alpha.
convert -size 16x12 gradient:red-blue "$seeds/plain.png"
convert -size 16x12 gradient:red-blue -alpha set -channel A -evaluate set 50% "$seeds/alpha.png"
for source in plain alpha; do
    vips copy "$seeds/$source.png" "$seeds/image/$source.heic[Q=50]"
    vips copy "$seeds/$source.png" "$seeds/image/$source.avif[Q=50,compression=av1]"
    vips copy "$seeds/$source.png" "$seeds/image/$source.webp[Q=50]"
    vips copy "$seeds/$source.png" "$seeds/image/$source-lossless.webp[lossless]"
done
# libvips keeps a JPEG's Exif data in the WebP's EXIF chunk.
for orientation in TopRight RightTop LeftBottom; do
    vips copy "$seeds/image/$orientation.jpg" "$seeds/image/$orientation.webp"
    { printf '\002'; cat "$seeds/image/$orientation.webp"; } > "$seeds/exif/$orientation.webp"
done

export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=""
for fuzzer in exif_orientation_fuzzer image_read_fuzzer; do
    corpus="$build/corpus/$fuzzer"
    findings="$build/findings/$fuzzer"
    mkdir -p "$corpus" "$findings"
    case $fuzzer in
        exif*) seed="$seeds/exif" ;;
        *) seed="$seeds/image" ;;
    esac
    "$build/bin/$fuzzer" "$corpus" "$seed" -max_total_time="$seconds" -max_len=65536 \
        -rss_limit_mb=3072 -timeout=30 -fork=1 -ignore_crashes=1 \
        -artifact_prefix="$findings/" > "$build/$fuzzer.log" 2>&1 &
    pids="$pids $!"
done

for pid in $pids; do
    wait "$pid" || true
done
# The runs go on past a crash (-fork=1 -ignore_crashes=1) so one finding does
# not hide the others; the findings directories are the verdict.
status=0
for fuzzer in exif_orientation_fuzzer image_read_fuzzer; do
    echo "== $fuzzer"
    grep -E '^#[0-9]+' "$build/$fuzzer.log" | tail -1
    grep -E 'SUMMARY' "$build/$fuzzer.log" | sort | uniq -c | head -5 || true
    # Slow units are only reported; crashes, timeouts and OOMs are findings.
    found=$(ls "$build/findings/$fuzzer" | grep -v '^slow-unit-' || true)
    if [ -n "$found" ]; then
        echo "$found"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "no findings" || echo "FINDINGS: see build-fuzz/findings and the logs"
exit "$status"
