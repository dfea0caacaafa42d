#!/bin/sh
# Start-up of Lumisage to its first window against the bare Qt window, side by side in one run:
# the two start alternately RUNS times each (after one unmeasured start of both, which fills
# the file cache), and the medians, the spread and their ratio are printed. Each is timed twice
# a round: to its window mapped, and (where wait_mapped has the DAMAGE extension) to its first
# picture painted into it, which is what a user sees.
#   bench/app/compare-startup.sh [BUILD] [RUNS]      (BUILD defaults to build, RUNS to 21)
# Without a display it runs itself under xvfb-run. A third argument names another Lumisage
# program to time instead of BUILD's staged one (an older build, say).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
runs=${2:-21}
lumisage=${3:-$build/stage/Lumisage/Lumisage}
minimal=$build/bench/app/minimal_window
for program in "$lumisage" "$minimal"; do
    [ -x "$program" ] || { echo "no program $program (build with -DLUMISAGE_BENCH=ON)" >&2; exit 2; }
done
if [ -z "${DISPLAY:-}" ]; then
    # Without -noreset the server resets whenever its last client leaves, between two looks, and
    # drops a program connecting at that moment.
    exec xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' "$0" "$build" "$runs" "$lumisage"
fi

# The window is waited for without polling where the build has wait_mapped (libxcb).
if [ -x "$build/bench/app/wait_mapped" ]; then
    WAIT_MAPPED=$(cd "$build/bench/app" && pwd)/wait_mapped
    export WAIT_MAPPED
    waiting="waiting for the map event"
else
    waiting="polling with xdotool (no wait_mapped in $build)"
fi

startup() {
    start=$(date +%s%N)
    "$here/startup.sh" "$1" "$2"
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

# Painted is timed where wait_mapped can tell it.
painted=0
if [ -n "${WAIT_MAPPED:-}" ] && "$WAIT_MAPPED" --can-paint 2>/dev/null; then
    painted=1
fi

times=$(mktemp -d)
trap 'rm -rf "$times"' EXIT
startup "$lumisage" 'Lumisage - ' >/dev/null
startup "$minimal" 'Minimal window' >/dev/null
i=0
while [ $i -lt "$runs" ]; do
    startup "$lumisage" 'Lumisage - ' >>"$times/lumisage"
    startup "$minimal" 'Minimal window' >>"$times/minimal"
    if [ $painted = 1 ]; then
        WAIT_PAINTED=1 startup "$lumisage" 'Lumisage - ' >>"$times/lumisage-painted"
        WAIT_PAINTED=1 startup "$minimal" 'Minimal window' >>"$times/minimal-painted"
    fi
    i=$((i + 1))
done

# Median, lowest and highest of a column of microseconds, in milliseconds.
summary() {
    sort -n "$1" | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f %.1f %.1f\n", m / 1000, v[1] / 1000, v[NR] / 1000 }'
}
report() {
    set -- $(summary "$times/lumisage$1") $(summary "$times/minimal$1")
    printf 'Lumisage        median %7.1f ms  (%.1f - %.1f)\n' "$1" "$2" "$3"
    printf 'minimal_window  median %7.1f ms  (%.1f - %.1f)\n' "$4" "$5" "$6"
    awk -v a="$1" -v b="$4" 'BEGIN { printf "ratio of medians %.2f x\n", a / b }'
}
printf 'runs %s each, alternating, %s; load %s\n' "$runs" "$waiting" "$(cut -d' ' -f1-3 /proc/loadavg)"
echo "to the window mapped:"
report ""
if [ $painted = 1 ]; then
    echo "to the window's first picture painted:"
    report "-painted"
else
    echo "(not timed to the first picture: wait_mapped has no DAMAGE extension)"
fi
