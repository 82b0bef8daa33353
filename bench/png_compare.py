#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""PNG against the peers on the pictures of make-inputs.py, with the ratios the goals name:
- in process (bench_png): our encode and decode beside Qt's QImageWriter and libspng's decode,
  and the peak memory of a save; Pillow's default save and its decode of our file, timed here;
- whole process: `vistrel-convert X.bmp X.png` beside qt_png_save (reads the BMP, converts to
  the 32-bit grab layout, QImageWriter's PNG defaults), interleaved runs, medians;
- sizes: ours, Qt's, Pillow's and `optipng -o2`'s of our file.
The machine may be shared: only ratios within one run mean anything.

Usage: /usr/bin/python3 bench/png_compare.py BUILD_DIR [REPEATS]"""

import io
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from PIL import Image

from median_time import median_ms

PICTURES = ['ui-1080', 'ui-2160', 'photo-1080']
PROCESS_PICTURES = ['ui-2160', 'photo-1080']
HERE = os.path.dirname(os.path.abspath(__file__))


def bench_png(build, repeats):
    with tempfile.NamedTemporaryFile(suffix='.json') as out:
        subprocess.run([os.path.join(build, 'bench', 'bench_png'), f'--benchmark_repetitions={repeats}',
                        '--benchmark_min_time=0.2', '--benchmark_report_aggregates_only=true',
                        '--benchmark_enable_random_interleaving=true', f'--benchmark_out={out.name}',
                        '--benchmark_out_format=json'], check=True, stdout=subprocess.DEVNULL,
                       env={**os.environ, 'QT_QPA_PLATFORM': 'offscreen'})
        results = json.load(open(out.name))['benchmarks']
    jobs = {}
    for r in results:
        if r.get('aggregate_name') == 'median':
            jobs[r['run_name'].split('/real_time')[0]] = r
    return jobs


def pillow_jobs(data, ours, repeats):
    jobs = {}
    for name in PICTURES:
        with Image.open(os.path.join(data, name + '.bmp')) as im:
            rgb = im.convert('RGB')
        saved = io.BytesIO()
        rgb.save(saved, 'PNG')
        jobs[name] = {
            'encode': median_ms(lambda: rgb.save(io.BytesIO(), 'PNG'), repeats),
            'size': len(saved.getvalue()),
            'decode': median_ms(lambda: Image.open(io.BytesIO(ours[name])).load(), repeats),
        }
    return jobs


def whole_process(build, data, folder, repeats):
    """Median seconds and peak resident KiB of each command, runs interleaved."""
    commands = {}
    for name in PROCESS_PICTURES:
        source = os.path.join(data, name + '.bmp')
        commands[('ours', name)] = [os.path.join(build, 'bin', 'vistrel-convert'), source,
                                    os.path.join(folder, name + '.png')]
        commands[('qt', name)] = [os.path.join(build, 'bench', 'qt_png_save'), source,
                                  os.path.join(folder, name + '-qt.png')]
    runs = {key: [] for key in commands}
    env = {**os.environ, 'QT_QPA_PLATFORM': 'offscreen'}
    for _ in range(repeats):
        for key, command in commands.items():
            done = subprocess.run(['/usr/bin/time', '-f', '%e %M', *command], capture_output=True, text=True,
                                  env=env, check=True)
            seconds, kib = done.stderr.split()[-2:]
            runs[key].append((float(seconds), int(kib)))
    return {key: (statistics.median(s for s, _ in r), max(k for _, k in r)) for key, r in runs.items()}


def optipng_size(path, folder):
    if not shutil.which('optipng'):
        return None
    copy = os.path.join(folder, 'optipng-' + os.path.basename(path))
    subprocess.run(['optipng', '-quiet', '-o2', '-out', copy, path], check=True)
    return os.path.getsize(copy)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    repeats = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    data = os.environ.get('VISTREL_BENCH_DATA', os.path.join(build, 'bench-data'))
    if not os.path.exists(os.path.join(data, 'photo-1080.bmp')):
        subprocess.run(['/usr/bin/python3', os.path.join(HERE, 'make-inputs.py'), data], check=True)
    os.environ['VISTREL_BENCH_DATA'] = data

    jobs = bench_png(build, repeats)
    with tempfile.TemporaryDirectory() as folder:
        process = whole_process(build, data, folder, repeats)
        ours = {}
        for name in PICTURES:
            path = os.path.join(folder, name + '.png')
            if not os.path.exists(path):
                subprocess.run([os.path.join(build, 'bin', 'vistrel-convert'), os.path.join(data, name + '.bmp'),
                                path], check=True)
            ours[name] = open(path, 'rb').read()
        pillow = pillow_jobs(data, ours, repeats)
        optipng = {name: optipng_size(os.path.join(folder, name + '.png'), folder) for name in PICTURES}

    print('In process, medians (ms); sizes in bytes')
    print(f'{"picture":<11} {"job":<24} {"ms":>8} {"size":>9}')
    for name in PICTURES:
        for job in sorted(j for j in jobs if j.endswith('/' + name)):
            r = jobs[job]
            size = f'{r["bytes"]:>9.0f}' if 'bytes' in r else ''
            print(f'{name:<11} {job.split("/")[0]:<24} {r["real_time"]:8.1f} {size}')
        print(f'{name:<11} {"pillow_png_encode":<24} {pillow[name]["encode"]:8.1f} {pillow[name]["size"]:>9}')
        print(f'{name:<11} {"pillow_png_decode":<24} {pillow[name]["decode"]:8.1f}')
        if optipng[name]:
            print(f'{name:<11} {"optipng -o2 (our file)":<24} {"":>8} {optipng[name]:>9}')
    print()
    print('Goals: encode >= 5x Qt and Pillow at no larger size; decode no slower than libspng')
    for name in PICTURES:
        ours_ms = jobs[f'png_encode/{name}']['real_time']
        qt = jobs[f'qt_png_encode/{name}']
        print(f'{name:<11} encode: {qt["real_time"] / ours_ms:5.2f}x Qt, {pillow[name]["encode"] / ours_ms:5.2f}x Pillow;'
              f' size {jobs[f"png_encode/{name}"]["bytes"] / qt["bytes"]:.3f} of Qt\'s,'
              f' {jobs[f"png_encode/{name}"]["bytes"] / pillow[name]["size"]:.3f} of Pillow\'s;'
              f' decode {jobs[f"png_decode/{name}"]["real_time"] / jobs[f"libspng_png_decode/{name}"]["real_time"]:.2f}'
              ' of libspng\'s time')
    peak = jobs.get('png_save_peak/ui-2160')
    if peak:
        print(f'peak extra memory of a save of ui-2160: {peak["peak_extra"]:.2f} x its 24-bit size (goal < 1.5)')
    print()
    print('Whole process (median s, peak resident MiB); goal: ours <= 0.25 of Qt\'s time, file no larger')
    for name in PROCESS_PICTURES:
        (ours_s, ours_kib), (qt_s, qt_kib) = process[('ours', name)], process[('qt', name)]
        print(f'{name:<11} vistrel-convert {ours_s:6.3f} s {ours_kib / 1024:6.1f} MiB   qt_png_save {qt_s:6.3f} s'
              f' {qt_kib / 1024:6.1f} MiB   ratio {ours_s / qt_s:.2f}')


if __name__ == '__main__':
    main()
