#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs our codec benchmarks, the GIF ones beside giflib, the save ones (JPEG beside libjpeg, BMP
# from a screen grab) and the same jobs in Pillow in one go, on the same pictures, and prints
# them all with the ratios we watch. Usage: bench/run.sh BUILD_DIR
# The machine may be shared, so only the ratios within one run mean anything.
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
export VISTREL_BENCH_DATA=${VISTREL_BENCH_DATA:-$build/bench-data}
python=/usr/bin/python3  # Debian's, with Pillow and numpy
repetitions=${VISTREL_BENCH_REPETITIONS:-5}
min_time=${VISTREL_BENCH_MIN_TIME:-0.2}  # seconds per repetition

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

if [ ! -f "$VISTREL_BENCH_DATA/photo-1080.bmp" ]; then
    "$python" "$here/make-inputs.py" "$VISTREL_BENCH_DATA"
fi

"$build/bench/bench_codecs" --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/ours.json" --benchmark_out_format=json >&2
"$build/bench/bench_gif" --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/gif.json" --benchmark_out_format=json >&2
# The JPEG jobs are set against libjpeg's within a tenth, finer than one busy spell of the
# machine: their repetitions are interleaved, so that such a spell falls on both alike, and
# thrice as many, since a progressive save takes most of a repetition's time by itself.
"$build/bench/bench_save" --benchmark_repetitions="$((3 * repetitions))" --benchmark_min_time="$min_time" \
    --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
    --benchmark_out="$results/save.json" --benchmark_out_format=json >&2
"$python" "$here/pillow_peer.py" "$VISTREL_BENCH_DATA" "$repetitions" > "$results/pillow.txt"
"$python" "$here/report.py" "$results/ours.json" "$results/gif.json" "$results/save.json" "$results/pillow.txt"
