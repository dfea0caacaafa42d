#!/bin/sh
# Times the imaging library against reference tools on the same 24-megapixel JPEG, in one run,
# alternating the programs so that both see the same machine load, and prints the medians and
# their ratios, wall-clock (the bar) and processor time (user + system of all threads, which a
# busy machine disturbs less):
#   decoding:  djpeg (libjpeg-turbo) to PPM   vs  lumisage-picture convert to PPM
#              djpeg to /dev/null             vs  lumisage-picture info (decodes, prints the size)
#              each for the photograph as made (baseline, 4:2:0), the same at 4:4:4 (cjpeg
#              -sample 1x1 from its pixels) and made progressive (jpegtran -progressive)
#   reducing:  vips resize --kernel lanczos3  vs  lumisage-picture resample ... lanczos3
#              (both from the JPEG file to a 400-pixel-wide PNG)
#
# usage: bench/side-by-side.sh [BUILD_DIR]     (default: build-bench, an optimised build)
# RUNS=N sets the number of timed runs of each program (default 7); LUMISAGE_BENCH_PHOTO names
# a JPEG to use instead of the generated one (the astronaut photograph enlarged to
# 6000 x 4000 with film grain, quality 90); ONLY=420|444|progressive|lanczos runs one group.
set -e
cd "$(dirname "$0")/.."
build=${1:-build-bench}
tool="$build/tools/lumisage-picture"
runs=${RUNS:-7}
for program in djpeg cjpeg jpegtran vips "$tool"; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "missing: $program (scripts/install-deps installs djpeg and vips; build the tool with" \
             "cmake --build $build --target lumisage-picture)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

photo=${LUMISAGE_BENCH_PHOTO:-$build/bench-photo-24mp.jpg}
if [ ! -f "$photo" ]; then
    echo "making $photo ..." >&2
    vips resize data/photos/astronaut.png "$work/up.v" 11.71875 --vscale 7.8125 --kernel cubic
    vips gaussnoise "$work/noise.v" 6000 4000 --mean 0 --sigma 6
    vips add "$work/up.v" "$work/noise.v" "$work/sum.v"
    vips cast "$work/sum.v" "$work/photo.v" uchar
    vips jpegsave "$work/photo.v" "$photo" --Q 90
fi
# The variants, made once beside the photograph.
photo444=${photo%.jpg}-444.jpg
photoProgressive=${photo%.jpg}-progressive.jpg
if [ ! -f "$photo444" ] || [ "$photo" -nt "$photo444" ]; then
    echo "making $photo444 ..." >&2
    djpeg -outfile "$work/photo.ppm" "$photo"
    cjpeg -quality 90 -sample 1x1 -outfile "$photo444" "$work/photo.ppm"
    rm -f "$work/photo.ppm"
fi
if [ ! -f "$photoProgressive" ] || [ "$photo" -nt "$photoProgressive" ]; then
    echo "making $photoProgressive ..." >&2
    jpegtran -progressive -outfile "$photoProgressive" "$photo"
fi

size=$(vipsheader -f width "$photo")x$(vipsheader -f height "$photo")
width=$(vipsheader -f width "$photo")
height=$(vipsheader -f height "$photo")
# The same output size for both: vips rounds the scaled height to the nearest pixel.
outHeight=$(( (height * 400 + width / 2) / width ))
scale=$(awk "BEGIN { printf \"%.10f\", 400 / $width }")

# Sets cpu to the processor time used so far by this shell's finished children, in
# milliseconds (user + system, all threads), from the shell's own "times" (which must run in
# this shell, not in a subshell).
childCpu()
{
    times >"$work/times"
    cpu=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/);
                         printf "%d", (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000 }' "$work/times")
}

# Wall-clock and processor milliseconds taken by a command, its output discarded.
elapsed()
{
    childCpu
    cpuBefore=$cpu
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    childCpu
    echo "$(( (end - start) / 1000000 )) $((cpu - cpuBefore))"
}

# Median of column N of the input.
median()
{
    awk -v c="$1" '{ print $c }' | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Compare A and B: each is run once to warm the caches, then RUNS times, alternating.
compare()
{
    label=$1
    bar=$2
    shift 2
    a_cmd=$1
    b_cmd=$2
    sh -c "$a_cmd" >/dev/null 2>&1
    sh -c "$b_cmd" >/dev/null 2>&1
    : >"$work/a.times"
    : >"$work/b.times"
    i=0
    while [ $i -lt "$runs" ]; do
        elapsed sh -c "$a_cmd" >>"$work/a.times"
        elapsed sh -c "$b_cmd" >>"$work/b.times"
        i=$((i + 1))
    done
    a=$(median 1 <"$work/a.times")
    b=$(median 1 <"$work/b.times")
    aCpu=$(median 2 <"$work/a.times")
    bCpu=$(median 2 <"$work/b.times")
    ratio=$(awk "BEGIN { printf \"%.2f\", $b / $a }")
    cpuRatio=$(awk "BEGIN { printf \"%.2f\", $bCpu / ($aCpu > 0 ? $aCpu : 1) }")
    verdict=$(awk "BEGIN { print ($b / $a <= $bar) ? \"meets\" : \"MISSES\" }")
    printf '%-50s reference %6s ms   ours %6s ms   ratio %s  (bar %s: %s)\n' \
        "$label" "$a" "$b" "$ratio" "$bar" "$verdict"
    printf '%-50s processor %6s ms        %6s ms   ratio %s\n' "" "$aCpu" "$bCpu" "$cpuRatio"
}

echo "photo: $photo ($size), $runs runs each, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
decoding()
{
    compare "$1: decode JPEG to PPM (djpeg)" 1.2 \
        "djpeg -outfile '$work/a.ppm' '$2'" \
        "'$tool' convert '$2' '$work/b.ppm'"
    compare "$1: decode JPEG, output discarded (djpeg)" 1.2 \
        "djpeg -outfile /dev/null '$2'" \
        "'$tool' info '$2'"
}
only=${ONLY:-all}
[ "$only" = all ] || [ "$only" = 420 ] && decoding "4:2:0" "$photo"
[ "$only" = all ] || [ "$only" = 444 ] && decoding "4:4:4" "$photo444"
[ "$only" = all ] || [ "$only" = progressive ] && decoding "progressive" "$photoProgressive"
if [ "$only" = all ] || [ "$only" = lanczos ]; then
    compare "Lanczos3 to 400x$outHeight PNG (vips resize)" 1.5 \
        "vips resize '$photo' '$work/a.png' $scale --kernel lanczos3" \
        "'$tool' resample '$photo' '$work/b.png' 400 $outHeight lanczos3"
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
