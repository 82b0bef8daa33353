#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""PCX and TGA files written by Pillow, ImageMagick and netpbm are read by us to exactly the
pixels that the writing peer itself reads back.

Where a peer disagrees with its own file's header we follow the header: ImageMagick 6 stores
TGA rows top first but declares a bottom-left origin, so our picture is its own upside down.
16-bit TGA colours have 5 bits per channel, which we widen by x 8 (31 -> 248) and the peers
by x 255 / 31 (31 -> 255); there we compare the 5-bit values."""

import os

import numpy as np
from PIL import Image

import peers

WIDTH, HEIGHT = 37, 23  # odd, so that PCX writers that pad lines to even lengths show it


def pictures():
    rgb = peers.rgb_picture(WIDTH, HEIGHT, seed=3)
    rng = np.random.default_rng(4)
    alpha = rng.integers(0, 256, (HEIGHT, WIDTH, 1), dtype=np.uint8)
    grey = peers.index_picture(WIDTH, HEIGHT, seed=5)
    return {
        'rgb': rgb,
        'rgba': np.concatenate([rgb, alpha], axis=2),
        'grey': grey,
        'grey-alpha': np.stack([grey, alpha[..., 0]], axis=2),
        '200-colours': peers.distinct_palette(6, 200)[peers.index_picture(WIDTH, HEIGHT, 6, 200)],
        '16-colours': peers.distinct_palette(7, 16)[peers.index_picture(WIDTH, HEIGHT, 7, 16)],
        'black-white': peers.index_picture(WIDTH, HEIGHT, seed=8, colours=2) * np.uint8(255),
    }


# The Pillow mode each picture is saved in, unless a case names another.
PILLOW_MODES = {'rgb': 'RGB', 'rgba': 'RGBA', 'grey': 'L', 'grey-alpha': 'LA', 'black-white': '1'}

# (name, picture, writer, extension, writer's options, 5-bit channels)
CASES = [
    ('Pillow PCX 24-bit', 'rgb', 'pillow', 'pcx', {}, False),
    ('Pillow PCX 256 colours', '200-colours', 'pillow', 'pcx', {'mode': 'P'}, False),
    ('Pillow PCX grey', 'grey', 'pillow', 'pcx', {}, False),
    ('ImageMagick PCX 24-bit', 'rgb', 'magick', 'pcx', [], False),
    ('ImageMagick PCX palette', '200-colours', 'magick', 'pcx', ['-type', 'Palette'], False),
    ('netpbm PCX 24-bit', 'rgb', 'netpbm', 'pcx', ['-24bit'], False),
    ('netpbm PCX 256 colours', '200-colours', 'netpbm', 'pcx', ['-8bit'], False),
    ('netpbm PCX 16 colours, 4 planes', '16-colours', 'netpbm', 'pcx', ['-planes', '4'], False),
    ('netpbm PCX 1 bit', 'black-white', 'netpbm', 'pcx', [], False),

    ('Pillow TGA 24-bit bottom-up', 'rgb', 'pillow', 'tga', {}, False),
    ('Pillow TGA 24-bit run-length top-down', 'rgb', 'pillow', 'tga',
     {'compression': 'tga_rle', 'orientation': 1}, False),
    ('Pillow TGA 32-bit bottom-up', 'rgba', 'pillow', 'tga', {}, False),
    ('Pillow TGA 32-bit run-length', 'rgba', 'pillow', 'tga', {'compression': 'tga_rle'}, False),
    ('Pillow TGA grey', 'grey', 'pillow', 'tga', {}, False),
    ('Pillow TGA grey run-length', 'grey', 'pillow', 'tga', {'compression': 'tga_rle'}, False),
    ('Pillow TGA grey with alpha', 'grey-alpha', 'pillow', 'tga', {'compression': 'tga_rle'}, False),
    ('Pillow TGA colour map', '200-colours', 'pillow', 'tga', {'mode': 'P'}, False),
    ('Pillow TGA colour map run-length', '200-colours', 'pillow', 'tga',
     {'mode': 'P', 'compression': 'tga_rle', 'orientation': 1}, False),
    ('Pillow TGA 1 bit', 'black-white', 'pillow', 'tga', {}, False),
    ('ImageMagick TGA 24-bit', 'rgb', 'magick', 'tga', [], False),
    ('ImageMagick TGA 24-bit run-length', 'rgb', 'magick', 'tga', ['-compress', 'RLE'], False),
    ('ImageMagick TGA 32-bit', 'rgba', 'magick', 'tga', [], False),
    ('ImageMagick TGA 16-bit', 'rgb', 'magick', 'tga', ['-depth', '5'], True),
    ('ImageMagick TGA grey', 'grey', 'magick', 'tga', ['-type', 'Grayscale'], False),
    ('ImageMagick TGA colour map', '200-colours', 'magick', 'tga', ['-type', 'Palette'], False),
    ('ImageMagick TGA colour map run-length', '200-colours', 'magick', 'tga',
     ['-type', 'Palette', '-compress', 'RLE'], False),
    ('netpbm TGA 24-bit run-length', 'rgb', 'netpbm', 'tga', ['-rgb'], False),
    ('netpbm TGA 24-bit', 'rgb', 'netpbm', 'tga', ['-rgb', '-norle'], False),
    ('netpbm TGA colour map run-length', '200-colours', 'netpbm', 'tga', ['-cmap'], False),
    ('netpbm TGA colour map of 15-bit entries', '200-colours', 'netpbm', 'tga', ['-cmap16'], True),
    ('netpbm TGA grey run-length', 'grey', 'netpbm', 'tga', ['-mono'], False),
    ('netpbm TGA 32-bit run-length', 'rgba', 'netpbm', 'tga', [], False),
]


class WrittenByPeers(peers.InteropCase):

    def write_pillow(self, picture, name, extension, options):
        options = dict(options)
        mode = options.pop('mode', PILLOW_MODES.get(name))
        if mode == 'P':
            im = Image.fromarray(picture, 'RGB').convert('P', palette=Image.Palette.ADAPTIVE, colors=256)
        elif mode == '1':
            im = Image.fromarray(picture, 'L').convert('1')
        else:
            im = Image.fromarray(picture, mode)
        target = self.path('.' + extension)
        im.save(target, **options)
        return target, peers.pillow_rgb(target), 255

    def write_magick(self, picture, extension, args):
        source = self.path('.png')
        Image.fromarray(picture).save(source)
        target = self.path('.' + extension)
        peers.run_tool([peers.MAGICK, source, *args, target])
        pixels = peers.magick_rgb(target)
        if extension == 'tga':
            pixels = pixels[::-1]  # follow the header, not ImageMagick (see above)
        return target, pixels, 255

    def write_netpbm(self, picture, extension, args):
        target = self.path('.' + extension)
        if picture.ndim == 3 and picture.shape[2] == 4:
            tool, data = 'pamtotga', pam_bytes(picture)
        else:
            rgb = picture if picture.ndim == 3 else np.repeat(picture[..., None], 3, axis=2)
            tool, data = ('ppmtopcx' if extension == 'pcx' else 'ppmtotga'), peers.ppm_bytes(rgb)
        self.write_file(target, [tool, *args], data)
        pixels, maxval = peers.netpbm_read('pcxtoppm' if extension == 'pcx' else 'tgatoppm', target)
        return target, pixels, maxval

    def write(self, picture_name, picture, writer, extension, options):
        if writer == 'pillow':
            return self.write_pillow(picture, picture_name, extension, options)
        if writer == 'magick':
            return self.write_magick(picture, extension, options)
        return self.write_netpbm(picture, extension, options)

    def test_read_by_us(self):
        available = {'pillow': True, 'magick': peers.have_magick(), 'netpbm': peers.have_netpbm()}
        all_pictures = pictures()
        for name, picture_name, writer, extension, options, five_bit in CASES:
            with self.subTest(name):
                if not available[writer]:
                    self.skipTest(f'{writer} is not installed')
                target, want, maxval = self.write(picture_name, all_pictures[picture_name], writer,
                                                  extension, options)
                have = self.ours_rgb(target)
                if five_bit:
                    want = (np.round(want.astype(float) * 31 / maxval) * 8).astype(np.uint8)
                else:
                    self.assertEqual(maxval, 255)
                self.assertPixelsEqual(have, want, name)

    def test_refused_by_design(self):
        # Layouts peers write that our PCX reader refuses: a clean failure and no output.
        black_white = pictures()['black-white']
        sixteen = pictures()['16-colours']
        cases = [
            # (what, file maker, message)
            ('Pillow PCX 1 bit, version 2', lambda path: Image.fromarray(black_white).convert('1').save(path),
             'Invalid PCX Version (Ver.5 needed)'),
            ('netpbm PCX 16 colours, 4 bits x 1 plane', lambda path: self.write_file(
                path, ['ppmtopcx', '-packed'], peers.ppm_bytes(sixteen)), 'PCX Error'),
        ]
        for what, make, message in cases:
            with self.subTest(what):
                if what.startswith('netpbm') and not peers.have_netpbm():
                    self.skipTest('netpbm is not installed')
                source, target = self.path('.pcx'), self.path('.bmp')
                make(source)
                done = self.converter.run(source, target)
                self.assertEqual(done.returncode, 1)
                self.assertIn(message, done.stderr)
                self.assertFalse(os.path.exists(target))

    @staticmethod
    def write_file(path, tool, data):
        with open(path, 'wb') as out:
            out.write(peers.run_tool(tool, stdin=data))


def pam_bytes(rgba):
    height, width = rgba.shape[:2]
    header = (f'P7\nWIDTH {width}\nHEIGHT {height}\nDEPTH 4\nMAXVAL 255\n'
              f'TUPLTYPE RGB_ALPHA\nENDHDR\n').encode()
    return header + np.ascontiguousarray(rgba).tobytes()


if __name__ == '__main__':
    peers.main()
