#!/bin/sh
# The staged program in a real X server: it starts with no settings, shows the default face,
# takes clicks on the Make-up tab, the eyes button and the colour box, and on closing stores
# the face it showed.
set -u
program="$1"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config"

"$program" &
pid=$!
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; exit 1; }

wid=$(timeout 60 xdotool search --sync --name '^Lumisage - Vessa\.eff$' | head -1)
[ -n "$wid" ] || fail "no window titled 'Lumisage - Vessa.eff'"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" -eq 650 ] || fail "window width $WIDTH, expected 650"

# The window is laid out at fixed places: menu bar on top, then the three columns; the
# Make-up tab is the second tab of the middle column (x from 307).
menu=$((HEIGHT - 444))
xdotool mousemove $((X + 307 + 145)) $((Y + menu + 10)) click 1
xdotool mousemove $((X + 307 + 80)) $((Y + menu + 25 + 103 + 17)) click 1
xdotool mousemove $((X + 307 + 100)) $((Y + menu + 25 + 40)) click 1

# File, then EXIT (the last item) from the keyboard.
xdotool mousemove $((X + 20)) $((Y + menu / 2)) click 1
xdotool key Up Return

# Ending may wait for the face-landmark model to finish loading in the background (the
# Make-up page starts it), which takes a while in a sanitizer build.
deadline=$(( $(date +%s) + 120 ))
while kill -0 "$pid" 2>/dev/null; do
    [ "$(date +%s)" -gt "$deadline" ] && fail "the program did not end after EXIT"
    xdotool search --name '^Lumisage' >/dev/null 2>&1 || true
done
wait "$pid"

conf="$config/Korvane/Lumisage.conf"
[ -f "$conf" ] || fail "no settings file at $conf"
grep -q '^FaceFile=.*Vessa\.eff$' "$conf" || fail "FaceFile not stored: $(cat "$conf")"
grep -q '^InstallDir=' "$conf" || fail "InstallDir not stored"
echo "real window: ok"
