#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The time and CPU of each pointer move while the rectangle is dragged, and the program's peak
# memory above idle: on a 2560x1600 X display with openbox (1x), and in a Wayland session whose
# output of 5120x3200 is at scale 2 (a desktop of 2560x1600 with a picture of 5120x3200).
#
# usage: bench/drag-time.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
options=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
echo "X11, 2560x1600 at 1x"
VISTREL_SCREEN=2560x1600x24 scripts/with-display "$build/bench/bench_drag" "${options[@]}" 2>/dev/null
echo "Wayland, 5120x3200 at scale 2"
VISTREL_WAYLAND_MODE=5120x3200 VISTREL_WAYLAND_SCALE=2 scripts/with-wayland \
    sh -c 'XDG_CONFIG_HOME=$(mktemp -d) exec "$0" "$@"' "$build/bench/bench_drag" "${options[@]}" 2>/dev/null
