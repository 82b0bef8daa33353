#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The time of one snapshot of the whole desktop: the X11 grab on a private X server, and the
# screenshot portal's round trip in a headless sway session, at the same output size (1280x800),
# over a wallpaper of noise that compresses as badly as a photograph.
#
# usage: bench/snapshot-time.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
chmod 755 "$folder"
/usr/bin/python3 -c "
import sys, numpy
from PIL import Image
pixels = numpy.random.default_rng(1).integers(0, 256, (800, 1280, 3), dtype=numpy.uint8)
Image.fromarray(pixels, 'RGB').save(sys.argv[1])" "$folder/noise.png"
chmod 644 "$folder/noise.png"

options=(--benchmark_repetitions=9 --benchmark_report_aggregates_only=true --benchmark_min_time=0.5)
echo "X11 (Xvfb 1280x800):"
VISTREL_SCREEN=1280x800x24 scripts/with-display "$build/bench/bench_snapshot" "${options[@]}" 2>/dev/null |
    grep -E 'median'
echo "Wayland (sway 1280x800, screenshot portal):"
VISTREL_WALLPAPER="$folder/noise.png" scripts/with-wayland "$build/bench/bench_snapshot" "${options[@]}" 2>/dev/null |
    grep -E 'median'
