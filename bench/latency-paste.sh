#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The time of each paste as PNG of what `vistrel --capture --clipboard` serves, and, side by side
# on the same private X server, of a paste of the same PNG file served by `xclip -i`: whole
# `xclip -o` processes, as a program that pastes asks, over a desktop of windows and text at
# 1920x1080 and at 3840x2160. The two serve in turn, round by round, each pasted from several
# times a round; the rows give the medians.
#
# usage: bench/latency-paste.sh BUILD [ROUNDS]     (runs itself under scripts/with-display)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
rounds=${2:-5}

if [ -z "${VISTREL_PASTE_SCREEN:-}" ]; then
    . scripts/deps.sh
    vistrel_install_packages xclip xvfb openbox x11-utils imagemagick python3-pil python3-numpy
    data=$(mktemp -d)
    trap 'rm -rf "$data"' EXIT
    /usr/bin/python3 bench/make-inputs.py "$data" --only ui-1080,ui-2160 >/dev/null
    echo "| measure | Vistrel | peer | ratio |"
    echo "|---|---|---|---|"
    for size in 1920x1080:ui-1080 3840x2160:ui-2160; do
        VISTREL_PASTE_SCREEN=${size%%:*} VISTREL_PASTE_DESKTOP="$data/${size#*:}.ppm" \
            VISTREL_SCREEN=${size%%:*}x24 scripts/with-display "$0" "$build" "$rounds"
    done
    exit 0
fi

# Settings of its own, as on a first start.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work XDG_RUNTIME_DIR=$work
display -window root "$VISTREL_PASTE_DESKTOP" >/dev/null 2>&1 || true
pastes=3

targets() { xclip -selection clipboard -t TARGETS -o 2>/dev/null || true; }

# Vistrel offers BMP beside PNG, xclip only the one type it was given.
vistrel_serves() {
    "$build/bin/vistrel" --capture --clipboard
    until targets | grep -qx image/bmp; do sleep 0.05; done
}

xclip_serves() {
    # It serves until the X server ends, which it then says on stderr.
    xclip -selection clipboard -t image/png -i "$work/served.png" 2>/dev/null
    while targets | grep -qx image/bmp; do sleep 0.05; done
}

# Milliseconds of one paste, to the whole file.
paste_ms() {
    local start end
    start=$(date +%s%N)
    xclip -selection clipboard -t image/png -o >"$work/pasted.png"
    end=$(date +%s%N)
    awk -v start="$start" -v end="$end" 'BEGIN { printf "%.2f\n", (end - start) / 1000000 }'
}

vistrel_serves
xclip -selection clipboard -t image/png -o >"$work/served.png"
results=$(mktemp)
for ((round = 0; round < rounds; round++)); do
    vistrel_serves
    for ((i = 0; i < pastes; i++)); do echo "vistrel $(paste_ms)" >>"$results"; done
    cmp -s "$work/pasted.png" "$work/served.png" || { echo "Vistrel served other bytes" >&2; exit 1; }
    xclip_serves
    for ((i = 0; i < pastes; i++)); do echo "xclip $(paste_ms)" >>"$results"; done
done

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
column() { awk -v who="$1" '$1 == who { print $2 }' "$results" | median; }
kilobytes=$(($(stat -c %s "$work/served.png") / 1024))
awk -v name="each paste as PNG, $VISTREL_PASTE_SCREEN ($kilobytes KiB; xclip -i serving the same file)" \
    -v a="$(column vistrel)" -v b="$(column xclip)" \
    'BEGIN { printf "| %s | %.1f ms | %.1f ms | %.2f |\n", name, a, b, (b > 0 ? a / b : 0) }'
rm -f "$results"
