#!/bin/sh
# Builds the whole program and test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (gcc) in build-asan and runs every test.
# Usage: tools/sanitize.sh [CTEST_ARGS...]   e.g. tools/sanitize.sh -R test_image
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
cmake --build "$build" -j"$(nproc)"
# Leaks in the toolkit's own GTK/fontconfig start-up are not ours.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build" --output-on-failure "$@"
