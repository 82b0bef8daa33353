#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start to the painted frozen picture, beside `flameshot gui`, at 1920x1080 and 3840x2160: watched
# on the screen by first_paint, Vistrel and flameshot in turn. Rows of bench/latency.sh's table.
#
# usage: bench/latency-start.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
tools=$(realpath "${VISTREL_LATENCY_TOOLS:-$build}")
rounds=${VISTREL_LATENCY_ROUNDS:-9}
for size in 1920x1080 3840x2160; do
    bench/on_desktop.sh "$build" "$size" /usr/bin/python3 bench/alternate.py --printed "$rounds" \
        "start to painted frozen picture, $size" "\`flameshot gui\`" \
        -- "$tools/bench/first_paint" vistrel "$build/bin/vistrel" \
        -- "$tools/bench/first_paint" shade flameshot gui
done
