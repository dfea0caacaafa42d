#!/bin/bash
# with-xvfb.sh [-s WIDTHxHEIGHTxDEPTH] COMMAND [ARG...]
# Runs COMMAND against a private Xvfb on a free display. The server picks the display itself and
# reports it only once it accepts connections, so COMMAND never starts before the server is up
# and two runs never race for the same display number. The server never resets: a reset when
# the last client leaves drops the connections of clients arriving at that moment.
set -u
screen=1280x1024x24
if [ "${1:-}" = "-s" ]; then
    screen=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-s WxHxD] COMMAND [ARG...]" >&2; exit 2; }

dir=$(mktemp -d)
server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
number=
read -r -t 120 number <"$dir/display"
if [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
fi

export DISPLAY=":$number"
unset XAUTHORITY
"$@"
status=$?
if [ $status -ne 0 ] && [ -s "$dir/log" ]; then
    echo "Xvfb said:" >&2
    cat "$dir/log" >&2
fi
exit $status
