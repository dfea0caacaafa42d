#!/bin/sh
# Opening and carving a 24-megapixel photograph in the face expert, next to the reference tools
# on the very same JPEG:
#   open        (decode + placing under the template)       vs  djpeg to /dev/null
#   open+carve  (decode + Lanczos3 to the frame + cut-out)  vs  vips resize --kernel lanczos3
#                                                               to the same width
# The expert's times are medians of bench_experts' repetitions; the tools' are medians of RUNS
# runs (default 7), wall-clock.
#
# usage: bench/experts/compare.sh [BUILD_DIR]   (an optimised build with LUMISAGE_BENCH=ON)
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

photo=${LUMISAGE_BENCH_PHOTO:-$work/photo.jpg}
[ -f "$photo" ] || QT_QPA_PLATFORM=offscreen "$bench" --make-photo "$photo"

ms() # wall-clock milliseconds of a command, output discarded
{
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The frame after four halvings of a 6000-pixel-wide photograph is 375 wide; the picture lies
# one pixel inside it.
width=373
scale=$(awk "BEGIN { printf \"%.10f\", $width / $(vipsheader -f width "$photo") }")
: >"$work/djpeg"
: >"$work/vips"
i=0
while [ $i -le "$runs" ]; do
    d=$(ms djpeg -outfile /dev/null "$photo")
    v=$(ms vips resize "$photo" "$work/out.v" "$scale" --kernel lanczos3)
    if [ $i -gt 0 ]; then # the first run warms the caches
        echo "$d" >>"$work/djpeg"
        echo "$v" >>"$work/vips"
    fi
    i=$((i + 1))
done
djpeg=$(median <"$work/djpeg")
vips=$(median <"$work/vips")

LUMISAGE_BENCH_PHOTO="$photo" QT_QPA_PLATFORM=offscreen "$bench" \
    --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null >"$work/ours.csv"
ours() { awk -F, -v n="\"$1/real_time_median\"" '$1 == n { printf "%d", $3 + 0.5 }' "$work/ours.csv"; }
open=$(ours BM_OpenPhotograph)
carve=$(ours BM_OpenAndCarve)
carveOnly=$(ours BM_CarveOnly)

echo "photo: $photo ($(vipsheader -f width "$photo")x$(vipsheader -f height "$photo")), load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %6s ms   djpeg %6s ms   ratio %s\n' "open (decode + place)" "$open" "$djpeg" \
    "$(awk "BEGIN { printf \"%.2f\", $open / $djpeg }")"
printf '%-40s %6s ms   vips  %6s ms   ratio %s\n' "open + carve" "$carve" "$vips" \
    "$(awk "BEGIN { printf \"%.2f\", $carve / $vips }")"
printf '%-40s %6s ms\n' "carve alone (resample, cut-out, mask)" "$carveOnly"
