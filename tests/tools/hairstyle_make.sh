#!/bin/sh
# lumisage-hairstyle make: a hairstyle picture cut out of a photograph, reported on one line;
# its usage names the command and its options.
set -eu
tool="$1"
photo="$2"
model=/usr/share/dlib/shape_predictor_68_face_landmarks.dat
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

usage=$("$tool" 2>&1 || true)
printf '%s\n' "$usage" | grep -q 'lumisage-hairstyle make PHOTO OUT.jpg \[--face N\]'

if [ ! -f "${LUMISAGE_LANDMARK_MODEL:-$model}" ]; then
    echo "SKIP: no face landmark model"
    exit 77
fi

out=$("$tool" make "$photo" "$work/001.jpg")
echo "$out"
printf '%s\n' "$out" | grep -Eq '^face used 1 of 1, hair pixels [0-9]+, [0-9]+ ms$'
# Some hair was found, and not the whole picture.
pixels=$(printf '%s\n' "$out" | sed 's/.*hair pixels \([0-9]*\),.*/\1/')
[ "$pixels" -gt 1000 ] && [ "$pixels" -lt 40000 ]
# A catalogue picture: a JPEG of the face picture's size.
[ "$(head -c 3 "$work/001.jpg" | od -An -tx1 | tr -d ' \n')" = "ffd8ff" ]
file "$work/001.jpg" | grep -q '228x314'

# A face that is not there, and a photograph that is not there, fail with a reason.
if "$tool" make "$photo" "$work/x.jpg" --face 2 2>/dev/null; then exit 1; fi
if "$tool" make "$work/missing.jpg" "$work/x.jpg" 2>/dev/null; then exit 1; fi
echo "hairstyle make ok"
