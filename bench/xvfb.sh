# Sourced by the bench scripts. start_xvfb LOG_DIR starts an X server of the
# script's own on the first free display from BENCH_DISPLAY (default 200) on,
# sets $display to its number and stops it when the script exits.
start_xvfb() {
    display=${BENCH_DISPLAY:-200}
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
    done
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$1/xvfb.log" 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true' EXIT
    waited=0
    until [ -e "/tmp/.X11-unix/X$display" ]; do
        waited=$((waited + 1))
        if [ "$waited" -gt 100 ]; then
            echo "Xvfb did not start on :$display" >&2
            exit 1
        fi
        sleep 0.1
    done
}
