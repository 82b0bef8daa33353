#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole screen to a PNG file beside `scrot`, at 1920x1080 and 3840x2160, and the file's size
# beside ImageMagick's `import -window root`. Rows of bench/latency.sh's table.
#
# usage: bench/latency-fullscreen.sh BUILD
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
        /usr/bin/python3 bench/alternate.py "$rounds" "full screen to PNG, $size" "\`scrot\`" \
            -- "$build/bin/vistrel" --capture --output "$out/vistrel.png" \
            -- scrot --overwrite "$out/scrot.png"
        import -window root "$out/import.png"
        ours=$(stat -c %s "$out/vistrel.png") theirs=$(stat -c %s "$out/import.png")
        awk -v m="full screen PNG file size, $size" -v v="$ours" -v p="$theirs" \
            "BEGIN { printf \"| %s | %.0f KB | \`import -window root\` %.0f KB | %.2f |\n\", m, v / 1024, p / 1024, v / p }"
    ' fullscreen "$build" "$rounds" "$out" "$size"
done
