#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The time and CPU of a return to the capture window on a private 3840x2160 X display with openbox
# (VISTREL_SCREEN and VISTREL_WM choose others), and the program's peak memory over the runs.
#
# usage: bench/return-time.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
VISTREL_SCREEN=${VISTREL_SCREEN:-3840x2160x24} scripts/with-display \
    "$build/bench/bench_return" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null
