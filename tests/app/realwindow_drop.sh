#!/bin/sh
# Files dragged onto the staged program's main window from another program, with a real X drag
# (XDND) driven by xdotool: a face file becomes the current face (the window's title names it),
# a photograph opens in the face expert (its window comes up).
set -u
program="$1"
source_program="$2"
photo="$3"
faces="$(dirname "$program")/Faces"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config"

fail() { echo "FAIL: $*"; kill "$pid" "$source_pid" 2>/dev/null; exit 1; }

# Drags FILE from the source window onto the middle of the main window.
drag() {
    "$source_program" "$1" >"$config/drag.txt" &
    source_pid=$!
    from=$(timeout 30 xdotool search --sync --onlyvisible --name '^Drag source$' | head -1)
    [ -n "$from" ] || fail "no drag source"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    to_x=$((X + WIDTH / 3)) to_y=$((Y + HEIGHT / 2))
    xdotool mousemove --window "$from" 80 60 mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((80 + (to_x - 80) * step / 8)) $((60 + (to_y - 60) * step / 8))
        sleep 0.15
    done
    xdotool mousemove $((to_x + 2)) $((to_y + 2))
    sleep 0.3
    xdotool mouseup 1
    sleep 1
    kill "$source_pid" 2>/dev/null
    wait "$source_pid" 2>/dev/null
    grep -q dropped "$config/drag.txt" || fail "the main window refused $1"
}

"$program" &
pid=$!
main=$(timeout 60 xdotool search --sync --onlyvisible --name '^Lumisage - ' | head -1)
[ -n "$main" ] || fail "no main window"

drag "$faces/Grace.eff"
timeout 20 xdotool search --sync --name '^Lumisage - Grace\.eff$' >/dev/null ||
    fail "a face file dropped did not become the current face"

drag "$photo"
# The face expert: a window of the program beside the main one, as large as a picture area (a
# message box saying the photograph could not be read is far smaller).
expert_shown() {
    for wid in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [ "$wid" = "$main" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        [ "$WIDTH" -ge 500 ] && [ "$HEIGHT" -ge 400 ] && return 0
    done
    return 1
}
deadline=$(( $(date +%s) + 30 ))
until expert_shown; do
    [ "$(date +%s)" -gt "$deadline" ] && fail "a photograph dropped opened no face expert"
    sleep 0.2
done
kill "$pid"
wait "$pid" 2>/dev/null
echo "files dragged onto the window: ok"
