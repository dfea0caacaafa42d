#!/bin/sh
# Opening and carving a 24-megapixel photograph in the face expert, side by side with the
# reference tools on the very same JPEG, in one run that alternates the programs so that all
# see the same machine load:
#   open        (decode + placing under the template + first paint)  vs  djpeg to PPM
#   open+carve  (the above + four halvings + Lanczos3 to the frame    vs  vips resize --kernel
#                + cut-out and mask)                                       lanczos3, same width
# The expert's times are measured inside "bench_experts --open-and-carve" (one fresh process
# per run, as a user opens a photograph); the tools' are the wall-clock of their processes.
# Medians of RUNS runs (default 7) after one that warms the caches, with the spread
# (fastest-slowest), and the peak memory of one open-and-carve (maximum resident set size from
# /usr/bin/time -v) against four times the decoded picture.
#
# usage: bench/experts/compare.sh [BUILD_DIR]   (an optimised build with LUMISAGE_BENCH=ON;
#        default build-bench). LUMISAGE_BENCH_PHOTO names a JPEG to use instead of the
#        generated one.
set -e
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
bench="$build/bench/experts/bench_experts"
runs=${RUNS:-7}
for program in djpeg vips "$bench"; do
    command -v "$program" >/dev/null 2>&1 || { echo "missing: $program" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

photo=${LUMISAGE_BENCH_PHOTO:-$work/photo.jpg}
[ -f "$photo" ] || "$bench" --make-photo "$photo"
width=$(vipsheader -f width "$photo")
height=$(vipsheader -f height "$photo")

ms() # wall-clock milliseconds of a command, output discarded
{
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}
# Median and spread of a file of numbers: "median (fastest-slowest)".
stats()
{
    sort -n "$1" | awk '{ v[NR] = $1 } END {
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%s (%s-%s)", m, v[1], v[NR] }'
}
median() { stats "$1" | cut -d' ' -f1; }

# The frame after four halvings of a 6000-pixel-wide photograph is 375 wide; the picture lies
# one pixel inside it.
outWidth=373
scale=$(awk "BEGIN { printf \"%.10f\", $outWidth / $width }")
for f in djpeg vips open carve both; do : >"$work/$f"; done
load=$(cut -d' ' -f1-3 /proc/loadavg)
i=0
while [ $i -le "$runs" ]; do
    d=$(ms djpeg -outfile "$work/out.ppm" "$photo")
    ours=$("$bench" --open-and-carve "$photo" 2>/dev/null)
    v=$(ms vips resize "$photo" "$work/out.v" "$scale" --kernel lanczos3)
    if [ $i -gt 0 ]; then # the first run warms the caches
        echo "$d" >>"$work/djpeg"
        echo "$v" >>"$work/vips"
        echo "$ours" | awk '{ print $2 }' >>"$work/open"
        echo "$ours" | awk '{ print $(NF - 1) }' >>"$work/carve"
        echo "$ours" | awk '{ print $2 + $(NF - 1) }' >>"$work/both"
    fi
    i=$((i + 1))
done

echo "photo: $photo (${width}x$height), $runs runs each, load average: $load at the start," \
     "$(cut -d' ' -f1-3 /proc/loadavg) at the end"
ratio() { awk "BEGIN { printf \"%.2f\", $(median "$work/$1") / $(median "$work/$2") }"; }
printf '%-34s %-22s djpeg to PPM %-18s ratio %s (bar 1.2)\n' "open (decode, place, paint) ms" \
    "$(stats "$work/open")" "$(stats "$work/djpeg")" "$(ratio open djpeg)"
printf '%-34s %-22s vips resize  %-18s ratio %s (bar 1.0)\n' "open + carve ms" \
    "$(stats "$work/both")" "$(stats "$work/vips")" "$(ratio both vips)"
printf '%-34s %s\n' "carve alone ms" "$(stats "$work/carve")"
if [ -x /usr/bin/time ]; then
    peak=$(/usr/bin/time -v "$bench" --open-and-carve "$photo" 2>&1 >/dev/null |
        awk -F: '/Maximum resident set size/ { print int($2 * 1024 / 1000000) }')
    picture=$((width * height * 4 / 1000000))
    echo "peak memory of open + carve: $peak MB; decoded picture $picture MB," \
         "bar 4 x = $((4 * picture)) MB"
fi
