#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes the PNG fuzzing seeds into tests/corpus/png: small pictures in every colour type, bit
depth and interlacing, written by Pillow and ImageMagick (Debian's /usr/bin/convert).

Usage: /usr/bin/python3 fuzz/make-png-seeds.py [FOLDER]"""

import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, PngImagePlugin

WIDTH, HEIGHT = 13, 7  # odd, so that packed rows end inside a byte
MAGICK = '/usr/bin/convert'


def pattern():
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH]
    return np.stack([x * 19 % 256, y * 37 % 256, (x + y) * 11 % 256], axis=2).astype(np.uint8)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'tests', 'corpus',
                                                                  'png')
    os.makedirs(folder, exist_ok=True)
    out = lambda name: os.path.join(folder, name)
    rgb = pattern()
    alpha = (np.arange(WIDTH * HEIGHT).reshape(HEIGHT, WIDTH) * 5 % 256).astype(np.uint8)
    grey = rgb[..., 0]
    indices = (np.arange(WIDTH * HEIGHT).reshape(HEIGHT, WIDTH) * 3 % 256).astype(np.uint8)
    palette = [v for i in range(256) for v in (i, 255 - i, i * 7 % 256)]

    def paletted(bits=8):
        image = Image.fromarray(indices % (1 << bits), 'P')
        image.putpalette(palette[:3 << bits])
        return image

    text = PngImagePlugin.PngInfo()
    text.add_text('Title', 'seed')
    text.add_text('Comment', 'compressed ' * 20, zip=True)
    text.add_itxt('Author', 'семя', lang='ru', tkey='Автор', zip=True)

    Image.fromarray(rgb, 'RGB').save(out('pillow-rgb8.png'))
    Image.fromarray(np.dstack([rgb, alpha]), 'RGBA').save(out('pillow-rgba8.png'))
    Image.fromarray(grey, 'L').save(out('pillow-grey8.png'))
    Image.fromarray(np.dstack([grey, alpha]), 'LA').save(out('pillow-grey-alpha8.png'))
    Image.fromarray(grey > 100).save(out('pillow-grey1.png'))
    Image.fromarray(grey.astype(np.uint16) * 257, 'I;16').save(out('pillow-grey16.png'))
    paletted().save(out('pillow-palette8.png'))
    paletted().save(out('pillow-palette8-trns.png'), transparency=bytes(range(0, 256, 16)))
    for bits in (1, 2, 4):
        paletted(bits).save(out(f'pillow-palette{bits}.png'), bits=bits)
    Image.fromarray(rgb, 'RGB').save(out('pillow-rgb8-text.png'), pnginfo=text)
    Image.fromarray(rgb, 'RGB').save(out('pillow-rgb8-trns.png'), transparency=tuple(int(v) for v in rgb[0, 0]))

    source = out('pillow-rgba8.png')
    magick = lambda *args: subprocess.run([MAGICK, *args], check=True)
    magick(out('pillow-rgb8.png'), '-depth', '16', 'PNG48:' + out('magick-rgb16.png'))
    magick(source, '-depth', '16', 'PNG64:' + out('magick-rgba16.png'))
    magick(out('pillow-rgb8.png'), '-interlace', 'PNG', 'PNG24:' + out('magick-rgb8-interlaced.png'))
    magick(source, '-interlace', 'PNG', 'PNG32:' + out('magick-rgba8-interlaced.png'))
    for depth in (2, 4):
        top = (1 << depth) - 1
        levels = (grey.astype(np.uint32) * top // 255 * 255 // top).astype(np.uint8)
        with tempfile.TemporaryDirectory() as scratch:
            plain = os.path.join(scratch, 'grey.pgm')
            Image.fromarray(levels, 'L').save(plain)
            magick(plain, '-define', 'png:color-type=0', '-define', f'png:bit-depth={depth}',
                   out(f'magick-grey{depth}.png'))
    magick(out('pillow-grey1.png'), '-interlace', 'PNG', '-define', 'png:color-type=0', '-define',
           'png:bit-depth=1', out('magick-grey1-interlaced.png'))
    magick(out('pillow-palette4.png'), '-interlace', 'PNG', 'PNG8:' + out('magick-palette-interlaced.png'))


if __name__ == '__main__':
    main()
