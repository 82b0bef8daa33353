#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a private X server of SIZE (WIDTHxHEIGHT, under openbox) whose desktop shows
# the benchmarks' realistic desktop of that size (ui-1080 or ui-2160 of make-inputs.py), in a
# session bus and with settings folders of its own, as a desktop session has them.
#
# usage: bench/on_desktop.sh BUILD SIZE COMMAND [ARGS...]
# The desktop is put up by BUILD's tests/gui/show_desktop_pattern, or VISTREL_LATENCY_TOOLS's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
size=$2
shift 2
if [ -z "${VISTREL_ON_DESKTOP:-}" ]; then
    VISTREL_ON_DESKTOP=1 VISTREL_SCREEN=${size}x24 exec "$here/../scripts/with-display" "$0" "$build" "$size" "$@"
fi
tools=$(realpath "${VISTREL_LATENCY_TOOLS:-$build}")
data=${VISTREL_BENCH_DATA:-$tools/bench-data}
case $size in
    1920x1080) picture=ui-1080 ;;
    3840x2160) picture=ui-2160 ;;
    *) echo "on_desktop.sh: no desktop picture of $size" >&2; exit 2 ;;
esac
[ -e "$data/$picture.ppm" ] || /usr/bin/python3 "$here/make-inputs.py" "$data" --only "$picture" >/dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -m 700 "$folder/config" "$folder/runtime"
export XDG_CONFIG_HOME=$folder/config XDG_RUNTIME_DIR=$folder/runtime
"$tools/tests/gui/show_desktop_pattern" "$folder/desktop.png" "$data/$picture.ppm"
dbus-run-session -- "$@"
