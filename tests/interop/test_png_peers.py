#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""PNG both ways. What we write, Pillow and ImageMagick read to exactly our pixels (24-bit and
palette files, 1x1 up to screen size, odd widths) and `pngcheck -v` passes; what Pillow and
ImageMagick write in every colour type, depth and interlacing, we read to their pixels, alpha
drawn over white, 16-bit samples within one step."""

import shutil
import subprocess

import numpy as np
from PIL import Image

import peers

PNGCHECK = shutil.which('pngcheck')
SIZES = [(1, 1), (2, 1), (1, 2), (3, 2), (5, 3), (7, 5), (9, 2), (15, 4), (17, 3), (113, 157), (163, 109),
         (1920, 1080)]


def over_white(rgb, alpha):
    """Alpha drawn over white as our reader rounds it."""
    a = alpha.astype(np.int64)[..., None]
    return ((rgb.astype(np.int64) * a + 255 * (255 - a) + 127) // 255).astype(np.uint8)


def png_header(path):
    """(bit depth, colour type, interlace) from the IHDR chunk."""
    with open(path, 'rb') as f:
        data = f.read(29)
    return data[24], data[25], data[28]


class WrittenByUs(peers.InteropCase):

    def check_file(self, path, depth, colour_type):
        self.assertEqual(png_header(path), (depth, colour_type, 0), 'IHDR')
        if PNGCHECK:
            done = subprocess.run([PNGCHECK, '-v', path], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout)
            self.assertIn('No errors detected', done.stdout)

    def test_24_bit(self):
        for width, height in SIZES:
            with self.subTest(width=width, height=height):
                picture = peers.rgb_picture(width, height, seed=width * 1000 + height)
                source = self.path('.bmp')
                peers.save_rgb(source, picture)
                ours = self.path('.png')
                self.converter.convert(source, ours)

                self.check_file(ours, 8, 2)
                self.assertPixelsEqual(self.ours_rgb(ours), picture, 'our reading of our file')
                with Image.open(ours) as im:
                    self.assertEqual(im.mode, 'RGB')
                self.assertPixelsEqual(peers.pillow_rgb(ours), picture, 'Pillow')
                if peers.have_magick():
                    self.assertPixelsEqual(peers.magick_rgb(ours), picture, 'ImageMagick')

    def test_8_bit_indices_and_palette(self):
        palette = peers.distinct_palette(seed=7)
        for width, height in SIZES:
            with self.subTest(width=width, height=height):
                indices = peers.index_picture(width, height, seed=width * 1000 + height)
                source = self.path('.bmp')
                peers.save_indexed(source, indices, palette)
                ours = self.path('.png')
                self.converter.convert(source, ours)

                self.check_file(ours, 8, 3)
                pillow_indices, pillow_palette = peers.pillow_indexed(ours)
                self.assertPixelsEqual(pillow_indices, indices, 'Pillow: indices')
                self.assertPixelsEqual(pillow_palette[:256], palette, 'Pillow: palette')
                if peers.have_magick():
                    self.assertPixelsEqual(peers.magick_rgb(ours), palette[indices], 'ImageMagick')

    def test_1_and_4_bit_pictures_stay_palette_files(self):
        for bits in (1, 4):
            for width, height in SIZES[:-1]:
                with self.subTest(bits=bits, width=width, height=height):
                    source = self.path('.bmp')
                    peers.save_rgb(source, peers.rgb_picture(width, height, seed=width + height))
                    reduced = self.path('.bmp')
                    self.converter.convert(source, reduced, bits=bits)
                    want = peers.pillow_rgb(reduced)
                    ours = self.path('.png')
                    self.converter.convert(reduced, ours)

                    self.check_file(ours, bits, 3)
                    self.assertPixelsEqual(peers.pillow_rgb(ours), want, 'Pillow')
                    if peers.have_magick():
                        self.assertPixelsEqual(peers.magick_rgb(ours), want, 'ImageMagick')


def grey_levels(width, height, depth, seed):
    rng = np.random.default_rng(seed)
    return rng.integers(0, 1 << depth, (height, width)).astype(np.uint16)


class WrittenByPeers(peers.InteropCase):

    def setUp(self):
        super().setUp()
        rng = np.random.default_rng(5)
        self.rgb = peers.rgb_picture(37, 23, seed=3)
        self.alpha = rng.integers(0, 256, (23, 37)).astype(np.uint8)
        self.alpha[0, :] = 0
        self.alpha[1, :] = 255

    def assertOurs(self, path, want, what, tolerance=0):
        have = self.ours_rgb(path)
        self.assertEqual(have.shape, want.shape, f'{what}: size')
        diff = np.abs(have.astype(int) - want.astype(int)).max()
        if diff > tolerance:
            self.fail(f'{what}: {peers.describe_difference(have, want)}')

    def test_pillow(self):
        rgb, alpha = self.rgb, self.alpha
        grey = rgb[..., 1]
        palette = peers.distinct_palette(seed=9, count=200)
        indices = peers.index_picture(37, 23, seed=4, colours=200)
        transparency = np.arange(200, dtype=np.uint8)
        cases = [
            ('RGB', Image.fromarray(rgb, 'RGB'), {}, rgb),
            ('RGBA', Image.fromarray(np.dstack([rgb, alpha]), 'RGBA'), {}, over_white(rgb, alpha)),
            ('LA', Image.fromarray(np.dstack([grey, alpha]), 'LA'), {}, over_white(np.dstack([grey] * 3), alpha)),
            ('L', Image.fromarray(grey, 'L'), {}, np.dstack([grey] * 3)),
            ('1', Image.fromarray(grey > 127), {}, np.dstack([np.where(grey > 127, 255, 0).astype(np.uint8)] * 3)),
            ('P', self.paletted(indices, palette), {}, palette[indices]),
            ('P with transparency', self.paletted(indices, palette), {'transparency': transparency.tobytes()},
             over_white(palette[indices], transparency[indices])),
            ('P at 4 bits', self.paletted(indices % 16, palette[:16]), {'bits': 4}, palette[:16][indices % 16]),
            ('P at 2 bits', self.paletted(indices % 4, palette[:4]), {'bits': 2}, palette[:4][indices % 4]),
        ]
        for what, image, options, want in cases:
            with self.subTest(what):
                path = self.path('.png')
                image.save(path, **options)
                self.assertOurs(path, want, what)

        wide = (grey.astype(np.uint16) << 8) | rgb[..., 0]
        path = self.path('.png')
        Image.fromarray(wide, 'I;16').save(path)
        self.assertOurs(path, np.dstack([np.rint(wide / 257).astype(np.uint8)] * 3), 'I;16', tolerance=1)

    @staticmethod
    def paletted(indices, palette):
        image = Image.fromarray(indices.astype(np.uint8), 'P')
        image.putpalette(palette.reshape(-1).tolist())
        return image

    def magick(self, source, *options):
        path = self.path('.png')
        peers.run_tool([peers.MAGICK, source, *options, path])
        return path

    def test_imagemagick(self):
        if not peers.have_magick():
            self.skipTest('no ImageMagick')
        rgb, alpha = self.rgb, self.alpha
        rgb_source = self.path('.png')
        Image.fromarray(rgb, 'RGB').save(rgb_source)
        rgba_source = self.path('.png')
        Image.fromarray(np.dstack([rgb, alpha]), 'RGBA').save(rgba_source)
        composited = over_white(rgb, alpha)
        cases = [
            ('RGB', [rgb_source, 'PNG24:'], rgb, 0),
            ('RGBA', [rgba_source, 'PNG32:'], composited, 0),
            ('16-bit RGB', [rgb_source, '-depth', '16', 'PNG48:'], rgb, 1),
            ('16-bit RGBA', [rgba_source, '-depth', '16', 'PNG64:'], composited, 1),
            ('interlaced RGB', [rgb_source, '-interlace', 'PNG', 'PNG24:'], rgb, 0),
            ('interlaced RGBA', [rgba_source, '-interlace', 'PNG', 'PNG32:'], composited, 0),
        ]
        for what, (source, *options), want, tolerance in cases:
            with self.subTest(what):
                *flags, prefix = options
                path = self.path('.png')
                peers.run_tool([peers.MAGICK, source, *flags, prefix + path])
                self.assertOurs(path, want, what, tolerance)

        for depth in (1, 2, 4, 8, 16):
            for interlace in ('None', 'PNG'):
                with self.subTest(grey=depth, interlace=interlace):
                    levels = grey_levels(29, 17, depth, seed=depth)
                    top = (1 << depth) - 1
                    source = self.path('.pgm')
                    sample16 = (levels.astype(np.uint32) * 65535 // top).astype('>u2')
                    with open(source, 'wb') as f:
                        f.write(b'P5\n29 17\n65535\n' + sample16.tobytes())
                    path = self.path('.png')
                    peers.run_tool([peers.MAGICK, source, '-interlace', interlace, '-define', 'png:color-type=0',
                                    '-define', f'png:bit-depth={depth}', path])
                    self.assertEqual(png_header(path), (depth, 0, 0 if interlace == 'None' else 1), 'IHDR')
                    want = np.rint(levels.astype(float) * 255 / top).astype(np.uint8)
                    self.assertOurs(path, np.dstack([want] * 3), f'grey {depth}', 1 if depth == 16 else 0)

        with self.subTest('palette with transparency'):
            palette_source = self.path('.png')
            indices = peers.index_picture(37, 23, seed=2, colours=20)
            colours = peers.distinct_palette(seed=3, count=20)
            opaque = np.full(20, 255, np.uint8)
            opaque[3] = 0
            self.paletted(indices, colours).save(palette_source, transparency=opaque.tobytes())
            path = self.magick(palette_source, '-interlace', 'PNG')
            self.assertOurs(path, over_white(colours[indices], opaque[indices]), 'palette with tRNS')


class ConverterOptions(peers.InteropCase):

    def test_png_on_the_command_line(self):
        source = self.path('.bmp')
        peers.save_rgb(source, peers.rgb_picture(8, 8))
        good = self.path('.png')
        self.converter.convert(source, good)
        cut = self.path('.png')
        with open(good, 'rb') as f, open(cut, 'wb') as g:
            g.write(f.read()[:-30])
        cases = [
            # (what, arguments, exit status, text of the message)
            ('bits for PNG', ['--bits', '8', source, self.path('.png')], 2, '--bits does not apply to PNG'),
            ('quality for PNG', ['--quality', '50', source, self.path('.png')], 2, 'JPEG only'),
            ('input cut short', [cut, self.path('.bmp')], 1, 'Cannot read the PNG image: the file is cut short'),
        ]
        self.assertRefused(cases)
        text = ' '.join(self.converter.run('--help').stdout.split())
        self.assertIn('BMP, GIF, JPEG, PCX, TGA or PNG', text)
        self.assertIn('transparency is drawn over white', text)


if __name__ == '__main__':
    peers.main()
