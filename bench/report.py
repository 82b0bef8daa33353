#!/usr/bin/python3
"""Prints the timings of bench_codecs (its JSON output, median aggregates) beside Pillow's
(pillow_peer.py's lines), then the ratios we watch with their targets.

Usage: /usr/bin/python3 report.py OURS.json PILLOW.txt"""

import json
import sys

PICTURES = ['ui-1080', 'ui-2160', 'photo-1080']
CODECS = ['pcx24', 'pcx8', 'tga24', 'tga8', 'bmp24']


def ours_medians(path):
    with open(path) as f:
        runs = json.load(f)['benchmarks']
    factor = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}
    return {run['run_name'].removesuffix('/real_time'): run['real_time'] * factor[run['time_unit']]
            for run in runs if run.get('aggregate_name') == 'median'}


def pillow_medians(path):
    medians = {}
    with open(path) as f:
        for line in f:
            name, value = line.split()[:2]
            if value != 'n/a':
                medians[name] = float(value)
    return medians


def ratio_rows(ours, pillow):
    """(what, value, target text, met) for every ratio we watch."""
    rows = []

    def add(what, numerator, denominator, at_most=None, at_least=None):
        if numerator is None or denominator is None:
            rows.append((what, None, '', False))
            return
        value = numerator / denominator
        if at_most is not None:
            rows.append((what, value, f'<= {at_most}', value <= at_most))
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
    return rows


def show(value, digits=2):
    return 'n/a' if value is None else f'{value:.{digits}f}'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ours, pillow = ours_medians(sys.argv[1]), pillow_medians(sys.argv[2])
    print(f'{"job":<28} {"ours ms":>10} {"Pillow ms":>10}')
    for name in sorted(ours, key=lambda n: (PICTURES.index(n.split('/')[1]), n)):
        print(f'{name:<28} {show(ours[name]):>10} {show(pillow.get(name)):>10}')
    print()
    print(f'{"ratio":<44} {"value":>7}  {"target":<7} met')
    for what, value, target, met in ratio_rows(ours, pillow):
        print(f'{what:<44} {show(value):>7}  {target:<7} {"yes" if met else "NO"}')


if __name__ == '__main__':
    main()
