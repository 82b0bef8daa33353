#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A region of the screen to a PNG file beside `maim -g`, at 1920x1080 and 3840x2160: an 800x600
# region's time, and a 3x3 region's time and peak memory, which should not grow with the screen.
# Rows of bench/latency.sh's table.
#
# usage: bench/latency-region.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
rounds=${VISTREL_LATENCY_ROUNDS:-9}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for size in 1920x1080 3840x2160; do
    bench/on_desktop.sh "$build" "$size" bash -c '
        set -e
        build=$1 rounds=$2 out=$3 size=$4
        region() {
            /usr/bin/python3 bench/alternate.py $1 "$rounds" "$2, $size" "\`maim -g\`" \
                -- "$build/bin/vistrel" --capture --region "$3" --output "$out/vistrel.png" \
                -- maim -g "$4" "$out/maim.png"
        }
        region "" "\`--capture --region\` 800x600 to PNG" 100,100,800,600 800x600+100+100
        region "" "a 3x3 region to PNG" 100,100,3,3 3x3+100+100
        region --memory "a 3x3 region to PNG, peak memory" 100,100,3,3 3x3+100+100
    ' region "$build" "$rounds" "$out" "$size"
done
