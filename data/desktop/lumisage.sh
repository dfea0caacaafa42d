#!/bin/sh
# Starts Lumisage from its install directory, wherever the installation was put.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/lumisage/Lumisage" "$@"
