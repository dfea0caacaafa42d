#!/bin/sh
# Starts a program, waits until its window is mapped and painted, and ends it. Timed as a
# whole process, it is the start-up of the program to its first window:
#   bench/app/startup.sh build/stage/Lumisage/Lumisage 'Lumisage - '
#   bench/app/startup.sh build/bench/app/minimal_window 'Minimal window'
# Run it under xvfb-run (or on a desktop). With WAIT_MAPPED naming the build's wait_mapped, the
# window is waited for without polling; otherwise xdotool looks for it over and over, which keeps
# a processor busy while the program starts. With WAIT_MAPPED and WAIT_PAINTED=1 it waits until
# the program has put its first picture of the window on the screen, not only until the window
# is mapped.
set -eu
program="$1"
title="$2"
config=$(mktemp -d)
export XDG_CONFIG_HOME="$config"
if [ -n "${WAIT_MAPPED:-}" ] && [ -x "$WAIT_MAPPED" ]; then
    mkfifo "$config/ready"
    if [ "${WAIT_PAINTED:-0}" = 1 ]; then
        "$WAIT_MAPPED" --painted "$title" >"$config/ready" &
    else
        "$WAIT_MAPPED" "$title" >"$config/ready" &
    fi
    waiter=$!
    read -r _ <"$config/ready"
    "$program" >/dev/null 2>"$config/stderr" &
    pid=$!
    if wait "$waiter"; then
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        rm -rf "$config"
        exit 0
    fi
    echo "$program showed no window titled $title" >&2
    cat "$config/stderr" >&2
    kill "$pid" 2>/dev/null || true
    rm -rf "$config"
    exit 1
fi
"$program" >/dev/null 2>"$config/stderr" &
pid=$!
# Poll without pauses: xdotool's own --sync waits half a second between looks.
tries=0
until xdotool search --onlyvisible --name "^$title" >/dev/null 2>&1; do
    tries=$((tries + 1))
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" && status=0 || status=$?
        echo "$program ended with status $status before its window showed" >&2
        cat "$config/stderr" >&2
        rm -rf "$config"
        exit 1
    fi
    if [ $tries -gt 20000 ]; then
        kill "$pid"
        rm -rf "$config"
        exit 1
    fi
done
kill "$pid"
wait "$pid" 2>/dev/null || true
rm -rf "$config"
