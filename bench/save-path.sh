#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The save path as a user meets it, in whole processes timed side by side with hyperfine:
# vistrel-convert from a 24-bit BMP to TGA, PCX and BMP beside cp of the same file, to JPEG at
# quality 75 beside cjpeg, and to GIF beside ImageMagick's convert +dither, on ui-1080 and
# photo-1080; then the window's save of a 4K grab (bench_save_window). Prints the medians and
# the ratios against their goals, and beside cp the floor of a file written all or nothing
# (save_floor: the same bytes read and written as they are, flushed to the disk and renamed into
# place, which cp does not do), which the copies at the same depth are held to as well. Usage: bench/save-path.sh BUILD_DIR [RUNS]
# The files are written into a temporary folder beside the pictures, so on the same disk, whose
# flush at the end of each of our saves counts as the user waits for it. The machine may be
# shared, so only the ratios within one run mean anything.
set -euo pipefail

build=${1:?usage: bench/save-path.sh BUILD_DIR [RUNS]}
runs=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
export VISTREL_BENCH_DATA=${VISTREL_BENCH_DATA:-$build/bench-data}
python=/usr/bin/python3  # Debian's, with Pillow and numpy
imagemagick=/usr/bin/convert
convert="$build/bin/vistrel-convert"

if [ ! -f "$VISTREL_BENCH_DATA/photo-1080.bmp" ] || [ ! -f "$VISTREL_BENCH_DATA/ui-2160.bmp" ]; then
    "$python" "$here/make-inputs.py" "$VISTREL_BENCH_DATA" >&2
fi
out=$(mktemp -d "$VISTREL_BENCH_DATA/save-path.XXXXXX")
trap 'rm -rf "$out"' EXIT

for picture in ui-1080 photo-1080; do
    in="$VISTREL_BENCH_DATA/$picture.bmp"
    hyperfine --shell=none --warmup 3 --runs "$runs" --style none --export-json "$out/$picture.json" \
        -n cp "cp $in $out/copy.bmp" \
        -n floor "$build/bench/save_floor $in $out/floor.bmp" \
        -n tga "$convert --bits 24 $in $out/out.tga" \
        -n pcx "$convert --bits 24 $in $out/out.pcx" \
        -n bmp "$convert --bits 24 $in $out/out.bmp" \
        -n cjpeg "cjpeg -quality 75 -outfile $out/cjpeg.jpg $in" \
        -n jpeg "$convert --quality 75 $in $out/out.jpg" \
        -n imagemagick "$imagemagick $in +dither $out/imagemagick.gif" \
        -n gif "$convert $in $out/out.gif" >&2
done

"$python" - "$out" <<'EOF'
import json
import sys

# (our job, the peer, the most our time may be of the peer's); the copies at the same depth also
# beside the floor, a durable copy of the same file.
GOALS = [('tga', 'cp', 2.5), ('pcx', 'cp', 2.5), ('bmp', 'cp', 2.5),
         ('tga', 'floor', 1.5), ('pcx', 'floor', 1.5), ('bmp', 'floor', 1.5),
         ('jpeg', 'cjpeg', 1.2), ('gif', 'imagemagick', 0.2)]
print(f"{'picture':<11} {'job':<5} {'ours ms':>8} {'peer':<12} {'peer ms':>8} {'ratio':>6} {'goal':>6} "
      f"{'':7} {'x floor':>7}")
for picture in ['ui-1080', 'photo-1080']:
    with open(f'{sys.argv[1]}/{picture}.json') as f:
        median = {r['command']: r['median'] * 1000 for r in json.load(f)['results']}
    for job, peer, goal in GOALS:
        ratio = median[job] / median[peer]
        verdict = 'met' if ratio <= goal else 'NOT MET'
        print(f'{picture:<11} {job:<5} {median[job]:8.1f} {peer:<12} {median[peer]:8.1f} {ratio:6.2f} '
              f'{goal:6.1f} {verdict:<7} {median[job] / median["floor"]:7.2f}')
    print(f"{picture:<11} floor {median['floor']:8.1f} {'cp':<12} {median['cp']:8.1f} "
          f"{median['floor'] / median['cp']:6.2f}   (all or nothing, nothing decoded)")
EOF

echo
"$build/bench/bench_save_window" "$out" "$runs"
