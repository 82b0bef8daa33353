#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints the timings of bench_codecs, bench_gif and bench_save (their JSON output, median
aggregates) beside giflib's (bench_gif's runs named with GIFLIB_PREFIX), libjpeg's (bench_save's
runs named with LIBJPEG_PREFIX) and Pillow's (pillow_peer.py's lines), then the ratios we watch
with their targets.

Usage: /usr/bin/python3 report.py OURS.json [OURS.json ...] PILLOW.txt"""

import json
import sys

PICTURES = ['ui-1080', 'ui-2160', 'photo-1080']
CODECS = ['pcx24', 'pcx8', 'tga24', 'tga8', 'bmp24']
GIFLIB_PREFIX = 'giflib_'
LIBJPEG_PREFIX = 'libjpeg_'
SAVE_PICTURE = 'ui-2160'  # the grab bench_save converts and encodes
MEMORY_PICTURE = 'ui-2160'


def median_runs(paths):
    """Every median aggregate of the JSON files, by run name."""
    medians = {}
    for path in paths:
        with open(path) as f:
            runs = json.load(f)['benchmarks']
        medians.update({run['run_name'].removesuffix('/real_time'): run
                        for run in runs if run.get('aggregate_name') == 'median'})
    return medians


def milliseconds(runs):
    factor = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}
    return {name: run['real_time'] * factor[run['time_unit']] for name, run in runs.items()}


def split_peer(times, prefix):
    """(ours, the peer's) with the peer's runs, named with prefix, under the names of our jobs."""
    ours = {name: value for name, value in times.items() if not name.startswith(prefix)}
    peer = {name.removeprefix(prefix): value for name, value in times.items() if name.startswith(prefix)}
    return ours, peer


def pillow_medians(path):
    medians = {}
    with open(path) as f:
        for line in f:
            name, value = line.split()[:2]
            if value != 'n/a':
                medians[name] = float(value)
    return medians


def fastest(peers, job):
    """(peer name, time) of the fastest peer that ran the job, or (None, None)."""
    times = [(results[job], name) for name, results in peers.items() if job in results]
    if not times:
        return None, None
    ms, name = min(times)
    return name, ms


def ratio_rows(ours, giflib, pillow, memory, libjpeg):
    """(what, value, target text, met) for every ratio we watch."""
    rows = []

    def add(what, numerator, denominator, at_most=None, at_least=None, below=None):
        if numerator is None or denominator is None:
            rows.append((what, None, '', False))
            return
        value = numerator / denominator
        if at_most is not None:
            rows.append((what, value, f'<= {at_most}', value <= at_most))
        elif below is not None:
            rows.append((what, value, f'< {below}', value < below))
        else:
            rows.append((what, value, f'>= {at_least}', value >= at_least))

    for codec in ('tga24', 'bmp24'):
        add(f'ours / memcpy, {codec} encode, ui-2160', ours.get(f'{codec}_encode/ui-2160'),
            ours.get('memcpy/ui-2160'), at_most=1.5)
    for picture in ('ui-1080', 'photo-1080'):
        add(f'Pillow / ours, pcx24 encode, {picture}', pillow.get(f'pcx24_encode/{picture}'),
            ours.get(f'pcx24_encode/{picture}'), at_least=3)
    for codec in CODECS:
        for picture in PICTURES:
            add(f'decode / encode, ours, {codec}, {picture}', ours.get(f'{codec}_decode/{picture}'),
                ours.get(f'{codec}_encode/{picture}'), at_most=1)
    for picture in PICTURES:
        peer, peer_ms = fastest({'giflib': giflib, 'Pillow': pillow}, f'gif_save/{picture}')
        add(f'{peer or "fastest peer"} / ours, gif_save, {picture}', peer_ms,
            ours.get(f'gif_save/{picture}'), at_least=2)
    add(f'peak memory / 24-bit size, gif_save, {MEMORY_PICTURE}', memory.get('peak_bytes'),
        memory.get('picture_bytes'), below=3)
    for job in ('jpeg_encode', 'jpeg_progressive_encode'):
        add(f'ours / libjpeg, {job}, {SAVE_PICTURE}', ours.get(f'{job}/{SAVE_PICTURE}'),
            libjpeg.get(f'{job}/{SAVE_PICTURE}'), at_most=1.1)
    for bits in (15, 16, 24, 32):
        add(f'ours / device_memcpy, device_to_bmp{bits}, {SAVE_PICTURE}',
            ours.get(f'device_to_bmp{bits}/{SAVE_PICTURE}'), ours.get(f'device_memcpy/{SAVE_PICTURE}'), at_most=3)
    # The palette formats match each pixel to the nearest colour, which Pillow's reduction
    # to 256 colours is the yardstick of; ours is timed with the BMP writing besides.
    for bits in (1, 4, 8):
        add(f'ours / Pillow quantize256, device_to_bmp{bits}, {SAVE_PICTURE}',
            ours.get(f'device_to_bmp{bits}/{SAVE_PICTURE}'), pillow.get(f'quantize256/{SAVE_PICTURE}'), below=1)
    return rows


def show(value, digits=2):
    return 'n/a' if value is None else f'{value:.{digits}f}'


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    runs = median_runs(sys.argv[1:-1])
    ours, giflib = split_peer(milliseconds(runs), GIFLIB_PREFIX)
    ours, libjpeg = split_peer(ours, LIBJPEG_PREFIX)
    pillow = pillow_medians(sys.argv[-1])
    memory = runs.get(f'gif_save/{MEMORY_PICTURE}', {})
    print(f'{"job":<32} {"ours ms":>10} {"giflib ms":>10} {"libjpeg ms":>10} {"Pillow ms":>10}')
    for name in sorted(ours, key=lambda n: (PICTURES.index(n.split('/')[1]), n)):
        print(f'{name:<32} {show(ours[name]):>10} {show(giflib.get(name)):>10} {show(libjpeg.get(name)):>10} '
              f'{show(pillow.get(name)):>10}')
    print()
    print(f'{"ratio":<52} {"value":>7}  {"target":<7} met')
    for what, value, target, met in ratio_rows(ours, giflib, pillow, memory, libjpeg):
        print(f'{what:<52} {show(value):>7}  {target:<7} {"yes" if met else "NO"}')


if __name__ == '__main__':
    main()
