#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The jobs of bench_codecs and bench_gif, done by Pillow in memory: PCX, TGA and BMP encode and
decode at 24 bits, and at 8 bits (P mode) where Pillow writes it; and a GIF from the 24-bit
picture, as its fast octree reduction to 256 colours alone, the GIF save of the reduced picture
alone, and both. For the screen grab that bench_save converts to palette formats, also the
reduction to 256 colours by quantize() with its defaults (median cut), which our nearest-colour
matching is measured against. Prints one line per job, "JOB/PICTURE MEDIAN_MS", with the names
the benchmarks use.

Usage: /usr/bin/python3 pillow_peer.py DATA_FOLDER [REPEATS]
The 8-bit pictures are made once, outside the timing, with the web palette (a 6x6x6 cube like
the one our 8-bit conversion uses) and no dithering."""

import io
import os
import sys

from PIL import Image

from median_time import median_ms

PICTURES = ['ui-1080', 'ui-2160', 'photo-1080']
FORMATS = [('pcx', 'PCX'), ('tga', 'TGA'), ('bmp', 'BMP')]
GIF_COLOURS = 256
QUANTIZE_PICTURE = 'ui-2160'
QUANTIZE_COLOURS = 256


def encode(image, format_name):
    out = io.BytesIO()
    image.save(out, format=format_name)
    return out.getvalue()


def decode(data):
    with Image.open(io.BytesIO(data)) as image:
        image.load()


def reduce_for_gif(image):
    return image.quantize(GIF_COLOURS, method=Image.Quantize.FASTOCTREE)


def gif_jobs(rgb):
    """(job, callable) for the GIF jobs; the picture is reduced once, outside the timing, for the
    save alone."""
    reduced = reduce_for_gif(rgb)
    return [('gif_reduce', lambda: reduce_for_gif(rgb)),
            ('gif_encode', lambda: encode(reduced, 'GIF')),
            ('gif_save', lambda: encode(reduce_for_gif(rgb), 'GIF'))]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) == 3 else 7
    for picture in PICTURES:
        with Image.open(os.path.join(folder, picture + '.bmp')) as image:
            rgb = image.convert('RGB')
        depths = {'24': rgb, '8': rgb.convert('P', palette=Image.Palette.WEB, dither=Image.Dither.NONE)}
        for extension, format_name in FORMATS:
            for bits, image in depths.items():
                job = f'{extension}{bits}'
                data = encode(image, format_name)
                print(f'{job}_encode/{picture} {median_ms(lambda: encode(image, format_name), repeats):.3f}',
                      flush=True)
                try:
                    decode(data)
                except (OSError, ValueError) as error:  # Pillow cannot read back every file it writes
                    print(f'{job}_decode/{picture} n/a  # {error}', flush=True)
                    continue
                print(f'{job}_decode/{picture} {median_ms(lambda: decode(data), repeats):.3f}', flush=True)
        for job, run in gif_jobs(rgb):
            print(f'{job}/{picture} {median_ms(run, repeats):.3f}', flush=True)
        if picture == QUANTIZE_PICTURE:
            ms = median_ms(lambda: rgb.quantize(QUANTIZE_COLOURS), repeats)
            print(f'quantize{QUANTIZE_COLOURS}/{picture} {ms:.3f}', flush=True)


if __name__ == '__main__':
    main()
