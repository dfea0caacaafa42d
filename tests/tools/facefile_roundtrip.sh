#!/bin/sh
# lumisage-facefile: a picture enciphered into an ".eff" face file and deciphered again comes
# back byte for byte; the region record given on the command line is kept; bad input fails.
set -eu
tool="$1"
picture="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

head -c 3260 /dev/urandom > "$work/regions.bin"
"$tool" encipher "$picture" "$work/Face.eff" "$work/regions.bin"
"$tool" decipher "$work/Face.eff" "$work/back.jpg"
cmp "$picture" "$work/back.jpg"
head -c 3260 "$work/Face.eff" | cmp - "$work/regions.bin"
[ "$(stat -c %s "$work/Face.eff")" -eq $(( $(stat -c %s "$picture") + 3260 )) ]
# The payload is enciphered, not stored plain.
if tail -c +3261 "$work/Face.eff" | cmp -s - "$picture"; then exit 1; fi

"$tool" key 1000 | head -1 | grep -Eq '^[0-9]+$'
[ "$("$tool" key 1000 | tail -1 | tr -d '\n' | wc -c)" -eq 40 ]

if "$tool" decipher "$work/missing.eff" "$work/x" 2>/dev/null; then exit 1; fi
if "$tool" decipher "$picture" "$work/x" 2>/dev/null; then exit 1; fi
head -c 3259 /dev/zero > "$work/short.eff"
if "$tool" decipher "$work/short.eff" "$work/x" 2>/dev/null; then exit 1; fi
if "$tool" encipher "$picture" "$work/no/folder/x.eff" 2>/dev/null; then exit 1; fi
echo "facefile round trip ok"
