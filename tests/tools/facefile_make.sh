#!/bin/sh
# lumisage-facefile make: a face file from a photograph, carved or with the photograph kept,
# reported on one line; its usage names the command and its options.
set -eu
tool="$1"
photo="$2"
model=/usr/share/dlib/shape_predictor_68_face_landmarks.dat
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

usage=$("$tool" 2>&1 || true)
printf '%s\n' "$usage" | grep -q 'lumisage-facefile make PHOTO OUT.mff \[--keep-photo\] \[--face N\]'
printf '%s\n' "$usage" | grep -q -- '--keep-photo'
printf '%s\n' "$usage" | grep -q -- '--face N'

if [ ! -f "${LUMISAGE_LANDMARK_MODEL:-$model}" ]; then
    echo "SKIP: no face landmark model"
    exit 77
fi

line='^faces 1, face used 1, eyes [0-9]+\.[0-9],1[0-9]{2}\.[0-9] [0-9]+\.[0-9],1[0-9]{2}\.[0-9], [0-9]+ ms$'
for keep in "" --keep-photo; do
    out=$("$tool" make "$photo" "$work/Face.mff" $keep)
    echo "$out"
    printf '%s\n' "$out" | grep -Eq "$line"
    # The face file opens as the face picture.
    "$tool" decipher "$work/Face.mff" "$work/face.jpg"
    [ "$(head -c 3 "$work/face.jpg" | od -An -tx1 | tr -d ' \n')" = "ffd8ff" ]
done

# A face that is not there, and a photograph with none, fail with a reason.
if "$tool" make "$photo" "$work/x.mff" --face 2 2>/dev/null; then exit 1; fi
if "$tool" make "$work/face.jpg.missing" "$work/x.mff" 2>/dev/null; then exit 1; fi
echo "facefile make ok"
