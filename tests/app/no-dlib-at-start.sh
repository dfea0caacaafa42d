#!/bin/sh
# The program file loads none of dlib's libraries at start: dlib, and with it BLAS, LAPACK and
# the Fortran run-time, comes with the face finder module when the landmark model first loads.
# Nor OpenCV's: it comes with the segmenter module when a photograph is first kept.
set -eu
program="$1"
libraries=$(ldd "$program")
found=$(printf '%s\n' "$libraries" | grep -E 'libdlib|libblas|liblapack|libgfortran|libquadmath|libopencv' || true)
if [ -n "$found" ]; then
    echo "FAIL: $program loads at every start:"
    printf '%s\n' "$found"
    exit 1
fi
echo "PASS: $program loads no dlib, BLAS, LAPACK, Fortran or OpenCV library at start"
