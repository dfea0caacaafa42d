#!/bin/sh
# The staged program given a file on its command line: a face file becomes the current face
# (the window's title names it), a photograph opens in the face expert (its window comes up).
set -u
program="$1"
faces="$(dirname "$program")/Faces"
photo="$2"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config"

fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; exit 1; }

"$program" "$faces/Grace.eff" &
pid=$!
wid=$(timeout 60 xdotool search --sync --name '^Lumisage - Grace\.eff$' | head -1)
[ -n "$wid" ] || fail "a face file on the command line did not become the current face"
kill "$pid"
wait "$pid" 2>/dev/null

"$program" "$photo" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lumisage - ' | head -1)
[ -n "$wid" ] || fail "no main window"
# The face expert is the second visible window of the program.
deadline=$(( $(date +%s) + 30 ))
while [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -lt 2 ]; do
    [ "$(date +%s)" -gt "$deadline" ] && fail "a photograph on the command line opened no expert"
    sleep 0.2
done
kill "$pid"
wait "$pid" 2>/dev/null
echo "files on the command line: ok"
