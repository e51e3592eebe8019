# shellcheck shell=sh disable=SC2034,SC2154 # shares variables with the scripts that source it
# Sourced by the benchmark scripts: measuring a command, ratios, and the rows
# that run-all.sh gathers into one table. Expects $work (a scratch directory)
# and $runs (how often each command runs) to be set.

# Runs a command $runs times with /usr/bin/time; sets wall_ms to the best
# wall time in ms, peak_mb to the largest peak resident size in MB and
# printed to the smallest whole number the command printed on its first
# line (our binaries print their in-process time there), or "-".
measure() {
    wall_ms="" peak_kb=0 printed=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        if ! /usr/bin/time -f '%M' -o "$work/time.txt" "$@" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt"; then
            echo "failed: $*" >&2
            cat "$work/stderr.txt" >&2
            exit 1
        fi
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$wall_ms" ] || [ "$ms" -lt "$wall_ms" ]; then wall_ms=$ms; fi
        kilobytes=$(tail -n 1 "$work/time.txt")
        if [ "$kilobytes" -gt "$peak_kb" ]; then peak_kb=$kilobytes; fi
        first=$(head -n 1 "$work/stdout.txt")
        case "$first" in
            ''|*[!0-9]*) ;;
            *) if [ -z "$printed" ] || [ "$first" -lt "$printed" ]; then printed=$first; fi ;;
        esac
        i=$((i + 1))
    done
    peak_mb=$((peak_kb / 1024))
    printed=${printed:--}
}

# $1 / $2 with two decimals, "-" when either is unknown.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (a != "-" && b + 0 > 0) printf "%.2f", a / b; else print "-" }'
}

# With BENCH_ROWS naming a file, appends one row of the combined table to it:
#   bench_row OURS_MS IM_MS VIPS_MS OURS_MB IM_MB VIPS_MB NAME OF THE WORK...
bench_row() {
    if [ -n "${BENCH_ROWS:-}" ]; then
        echo "$*" >>"$BENCH_ROWS"
    fi
}
