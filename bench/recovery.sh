#!/bin/sh
# The recovery copy of a 400-element construct while the user keeps changing
# it: recovery_bench with the recovery keeper ("copy") and without ("none"),
# taking turns, each a whole process under /usr/bin/time on an Xvfb of its own.
# Prints, per side, the median (min..max) of the runs' figures: what one copy
# costs the writer's thread and the GUI thread, and how late the GUI thread's
# event loop ran a 5 ms timer meanwhile.
#
# Usage: sh bench/recovery.sh [WORK_DIR]
#   WORK_DIR keeps the generated tiles (a new temp dir otherwise);
#   BENCH_RUNS (default 5) runs per side; BENCH_DISPLAY the first X display
#   number to try (default 200).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
bin="$build/bin"
work=${1:-$(mktemp -d)}
runs=${BENCH_RUNS:-5}
mkdir -p "$work"
work=$(cd "$work" && pwd)
times="$work/recovery-times.txt"

for command in Xvfb cmake /usr/bin/time; do
    command -v "$command" >/dev/null 2>&1 || {
        echo "recovery.sh needs $command (packages: xvfb cmake time)" >&2
        exit 1
    }
done

echo "building in $build ..." >&2
launcher=""
if command -v ccache >/dev/null 2>&1; then
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086 # the launcher options are two words or none
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $launcher >"$work/build.log"
cmake --build "$build" -j2 --target recovery_bench make_photos >>"$work/build.log" 2>&1 || {
    tail -n 30 "$work/build.log" >&2
    exit 1
}

mkdir -p "$work/in/tile"
"$bin/make_photos" "$work/in/tile" tile 16 1000 750
tiles=""
r=0
while [ "$r" -lt 25 ]; do
    i=0
    while [ "$i" -lt 16 ]; do
        tiles="$tiles $(printf '%s/in/tile/tile-%03d.jpg' "$work" "$i")"
        i=$((i + 1))
    done
    r=$((r + 1))
done

. "$root/bench/xvfb.sh"
start_xvfb "$work"

# measure SIDE: one run with a fresh home and state directory; adds
# "SIDE seconds peak_kB printed..." to the times.
measure() {
    rm -rf "${work:?}/home"
    mkdir -p "$work/home/.config" "$work/home/.local/state"
    # shellcheck disable=SC2086 # the tile list is meant to split
    if ! HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.local/state" \
        DISPLAY=":$display" /usr/bin/time -f '%e %M' -o "$work/time.txt" \
        "$bin/recovery_bench" "$1" 20 $tiles </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt"; then
        echo "failed: recovery_bench $1" >&2
        cat "$work/stderr.txt" >&2
        exit 1
    fi
    echo "$1 $(cat "$work/time.txt") $(head -n 1 "$work/stdout.txt")" >>"$times"
}

: >"$times"
run=1
while [ "$run" -le "$runs" ]; do
    echo "$(date +%T) run $run of $runs" >&2
    measure copy
    measure none
    run=$((run + 1))
done

# Per side and figure: median (min..max) over the runs.
awk '
function stat(side, field,    n, i, j, t, v) {
    n = 0
    for (i = 1; i <= rows; ++i)
        if (sides[i] == side)
            v[++n] = values[i, field]
    for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && v[j - 1] > v[j]; --j) {
            t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
        }
    return sprintf("%s (%s..%s)", v[int((n + 1) / 2)], v[1], v[n])
}
{ ++rows; sides[rows] = $1; for (f = 2; f <= NF; ++f) values[rows, f] = $f }
END {
    print "| side | process s | peak kB | copies | copy, handed over to on disk, ms | min ms | max ms | its processor time ms | taking the layout on the GUI thread ms | lateness between changes p99 ms | max ms | lateness of all ticks p99 ms | max ms |"
    print "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
    split("copy none", order, " ")
    for (k = 1; k <= 2; ++k) {
        side = order[k]
        line = "| " side
        for (f = 2; f <= 13; ++f) line = line " | " stat(side, f)
        print line " |"
    }
}' "$times"
echo "Raw figures: $times" >&2
