#!/bin/sh
# The staged program in a real X server: it starts with no settings, shows the default face,
# stops moving the hair when a popup takes a held frame button's release, takes clicks on the
# Make-up tab, the eyes button and the colour box, and on closing stores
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
# The face view's pixels (columns 38..267 of the window, rows menu+90 .. menu+400), as a
# checksum: the hair shows there.
faceview() {
    xwd -id "$wid" -silent >"$config/shot.xwd" || return 1
    shot_size=$(stat -c %s "$config/shot.xwd")
    shot_line=$(( WIDTH * 4 ))
    shot_pixels=$(( shot_size - HEIGHT * shot_line ))
    shot_y=$((menu + 90))
    while [ "$shot_y" -lt $((menu + 400)) ]; do
        dd if="$config/shot.xwd" bs=4 skip=$(( (shot_pixels + shot_y * shot_line) / 4 + 38 )) \
           count=230 2>/dev/null
        shot_y=$((shot_y + 1))
    done | md5sum
}
# A frame button held while a menu or a dropped-down list takes the release stops moving the
# hair with the release.
down="$((X + 154)) $((Y + menu + 415))"
for popup in alt+m list; do
    if [ "$popup" = list ]; then
        # The category box has the focus; Alt+Down drops its list down.
        xdotool mousemove $((X + 307 + 43)) $((Y + menu + 143)) click 1
        popup=alt+Down
    fi
    held=$(faceview)
    xdotool mousemove $down mousedown 1
    sleep 0.4
    xdotool key "$popup"
    sleep 0.3
    xdotool mouseup 1
    sleep 0.2
    xdotool key Escape
    sleep 0.2
    xdotool key Escape
    sleep 0.3
    before=$(faceview)
    [ "$before" != "$held" ] || fail "holding the frame button did not move the hair"
    sleep 0.6
    [ "$(faceview)" = "$before" ] || fail "the hair goes on moving after $popup took the release"
done

xdotool mousemove $((X + 307 + 145)) $((Y + menu + 10)) click 1
xdotool mousemove $((X + 307 + 80)) $((Y + menu + 25 + 103 + 17)) click 1
xdotool mousemove $((X + 307 + 100)) $((Y + menu + 25 + 40)) click 1

# The help window opens beside the main window and stays open.
xdotool key F1
help=$(timeout 30 xdotool search --sync --onlyvisible --name 'Help' | head -1)
[ -n "$help" ] || fail "F1 opened no help window"
# Out of the way of the main window's menu (there is no window manager to place it).
xdotool windowmove "$help" 0 $((Y + HEIGHT + 10))

# File, then EXIT (the last item) from the keyboard, while the help window is still open and
# the face-landmark model (which the Make-up page started loading) is still being read.
xdotool mousemove $((X + 20)) $((Y + menu / 2)) click 1
xdotool key Up Return

# The program ends at once with its main window.
deadline=$(( $(date +%s) + 10 ))
while kill -0 "$pid" 2>/dev/null; do
    [ "$(date +%s)" -gt "$deadline" ] && fail "the program did not end within 10 s of EXIT"
    sleep 0.2
done
wait "$pid"

conf="$config/Korvane/Lumisage.conf"
[ -f "$conf" ] || fail "no settings file at $conf"
grep -q '^FaceFile=.*Vessa\.eff$' "$conf" || fail "FaceFile not stored: $(cat "$conf")"
grep -q '^InstallDir=' "$conf" || fail "InstallDir not stored"
echo "real window: ok"
