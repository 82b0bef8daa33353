#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""JPEG files that we write are read by djpeg and Pillow as the kind we asked for (baseline or
progressive, colour or one grey component) and to pixels close to the source; JPEG files that
Pillow and ImageMagick write, and the sample files, are read by us to what Pillow decodes.

Our reading of a JPEG is what the converter makes of it: a 24-bit BMP. Pillow decodes with the
same libjpeg-turbo and the same default settings, and converts CMYK as we do, so the two must
agree exactly; the sources we compress are compared with a mean error that depends on the
quality."""

import os
import re
import shutil
import subprocess

import numpy as np
from PIL import Image, ImageFile

import peers

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'corpus', 'jpeg')
DJPEG = shutil.which('djpeg')
WIDTH, HEIGHT = 45, 37  # of the peers' files: odd, so that chroma blocks are cut at both edges

# (quality, mean absolute error per sample that compression may leave on the smooth picture in
# colour, in grey). Colour loses more: its chroma is kept at half resolution.
QUALITIES = [(1, 40.0, 30.0), (75, 4.5, 3.0), (100, 3.0, 1.0)]
SIZES = [(1, 1), (7, 5), (16, 16), (17, 9), (113, 157)]


def smooth_picture(width, height, seed=1):
    """Gentle ramps plus a little noise, the kind of picture JPEG is made for."""
    y, x = np.mgrid[0:height, 0:width]
    noise = np.random.default_rng(seed).integers(-6, 7, (height, width, 3))
    rgb = np.stack([40 + x % 200, 220 - y % 200, 60 + (x + y) // 2 % 190], axis=2) + noise
    return np.clip(rgb, 0, 255).astype(np.uint8)


def grey(rgb):
    """The luma libjpeg computes for a grey file, to compare a grey decoding with its source."""
    return np.rint(rgb.astype(float) @ [0.299, 0.587, 0.114])


def mean_error(have, want):
    return float(np.abs(have.astype(float) - want.astype(float)).mean())


def frame_of(path):
    """(SOF marker, component count) from the file's first frame header."""
    with open(path, 'rb') as f:
        data = f.read()
    pos = 2
    while pos + 4 <= len(data):
        marker, length = data[pos + 1], int.from_bytes(data[pos + 2:pos + 4], 'big')
        if marker in (0xC0, 0xC1, 0xC2):
            return marker, data[pos + 9]
        pos += 2 + length
    raise AssertionError(f'{path}: no frame header')


def djpeg_read(path):
    """djpeg's pixels (grey files as three equal channels) and what it says of the frame."""
    done = subprocess.run([DJPEG, '-verbose', '-pnm', path], capture_output=True)
    if done.returncode != 0:
        raise AssertionError(f'djpeg {path} failed: {done.stderr.decode(errors="replace")}')
    frame = re.search(rb'Start Of Frame 0x(..): width=\d+, height=\d+, components=(\d)', done.stderr)
    pixels, _ = peers.parse_pnm(done.stdout)
    return pixels, (int(frame.group(1), 16), int(frame.group(2)))


def pillow_decoded(path):
    """Pillow's pixels as RGB and its mode; cut-short files are read as far as they go, as ours
    are."""
    ImageFile.LOAD_TRUNCATED_IMAGES = True
    try:
        with Image.open(path) as im:
            return np.asarray(im.convert('RGB')), im.mode, bool(im.info.get('progressive'))
    finally:
        ImageFile.LOAD_TRUNCATED_IMAGES = False


def listed_corpus_files():
    """(name, status) of every sample file that SOURCES.md lists."""
    with open(os.path.join(CORPUS, 'SOURCES.md'), encoding='utf-8') as notes:
        return re.findall(r'^\| `([^`]+)` \| (VALID|EDGE|MALFORMED) \|', notes.read(), re.MULTILINE)


class JpegPeers(peers.InteropCase):

    def write_ours(self, source, quality=None, progressive=False, grayscale=False, suffix='.jpg'):
        args = (['--quality', quality] if quality else []) + (['--progressive'] if progressive else []) + \
            (['--grayscale'] if grayscale else [])
        target = self.path(suffix)
        done = self.converter.run(*args, source, target)
        if done.returncode != 0:
            raise AssertionError(f'vistrel-convert {args} exited {done.returncode}: {done.stderr}')
        return target

    def assertClose(self, have, want, limit, what):
        self.assertEqual(have.shape, want.shape, f'{what}: size')
        error = mean_error(have, want)
        self.assertLessEqual(error, limit, f'{what}: mean error {error:.2f}')

    def test_written_by_us(self):
        if not DJPEG:
            self.skipTest('djpeg is not installed')
        for quality, colour_limit, grey_limit in QUALITIES:
            for progressive in (False, True):
                for grayscale in (False, True):
                    for width, height in SIZES:
                        with self.subTest(quality=quality, progressive=progressive, grayscale=grayscale,
                                          width=width, height=height):
                            picture = smooth_picture(width, height, seed=width + height)
                            source = self.path('.bmp')
                            peers.save_rgb(source, picture)
                            jpeg = self.write_ours(source, quality, progressive, grayscale)
                            want_kind = (0xC2 if progressive else 0xC0, 1 if grayscale else 3)
                            self.assertEqual(frame_of(jpeg), want_kind, 'frame header')

                            djpeg_pixels, djpeg_kind = djpeg_read(jpeg)
                            self.assertEqual(djpeg_kind, want_kind, 'djpeg: frame')
                            pillow_pixels, mode, pillow_progressive = pillow_decoded(jpeg)
                            self.assertEqual(mode, 'L' if grayscale else 'RGB', 'Pillow: components')
                            self.assertEqual(pillow_progressive, progressive, 'Pillow: progressive')
                            self.assertPixelsEqual(pillow_pixels, djpeg_pixels, 'Pillow and djpeg')

                            if grayscale:
                                self.assertClose(pillow_pixels[..., 0], grey(picture), grey_limit, 'grey')
                            else:
                                self.assertClose(pillow_pixels, picture, colour_limit, 'colour')
                            self.assertPixelsEqual(self.ours_rgb(jpeg), pillow_pixels, 'our reading')

    def test_colours_keep_their_channels(self):
        # The bitmap holds blue, green, red; a channel swapped on the way shows here at once.
        for colour in [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 200, 0)]:
            with self.subTest(colour=colour):
                source = self.path('.bmp')
                peers.save_rgb(source, np.full((16, 16, 3), colour, np.uint8))
                pixels, _, _ = pillow_decoded(self.write_ours(source, quality=100))
                self.assertClose(pixels, np.full((16, 16, 3), colour, np.uint8), 2.0, 'Pillow')

    def test_both_extensions(self):
        source = self.path('.bmp')
        peers.save_rgb(source, smooth_picture(20, 10))
        for suffix in ('.jpg', '.jpeg', '.JPG'):
            with self.subTest(suffix):
                jpeg = self.write_ours(source, suffix=suffix)
                self.assertEqual(frame_of(jpeg), (0xC0, 3))
                self.assertPixelsEqual(self.ours_rgb(jpeg), pillow_decoded(jpeg)[0], suffix)

    # ------------------------------------------------------------ files the peers write

    def write_pillow(self, mode, **options):
        picture = Image.fromarray(smooth_picture(WIDTH, HEIGHT, seed=7)).convert(mode)
        target = self.path('.jpg')
        picture.save(target, **options)
        return target

    def write_magick(self, args):
        source = self.path('.png')
        Image.fromarray(smooth_picture(WIDTH, HEIGHT, seed=8)).save(source)
        target = self.path('.jpg')
        peers.run_tool([peers.MAGICK, source, *args, target])
        return target

    def peer_cases(self):
        """(name, writer, file maker, the frame marker and component count the file must have)."""
        pillow, magick = self.write_pillow, self.write_magick
        return [
            ('Pillow baseline 4:2:0', 'pillow', lambda: pillow('RGB', quality=80, subsampling=2), (0xC0, 3)),
            ('Pillow baseline 4:4:4', 'pillow', lambda: pillow('RGB', quality=95, subsampling=0), (0xC0, 3)),
            ('Pillow progressive', 'pillow', lambda: pillow('RGB', quality=75, progressive=True), (0xC2, 3)),
            ('Pillow greyscale', 'pillow', lambda: pillow('L', quality=90), (0xC0, 1)),
            ('Pillow optimised tables', 'pillow', lambda: pillow('RGB', quality=60, optimize=True), (0xC0, 3)),
            ('Pillow CMYK', 'pillow', lambda: pillow('CMYK', quality=90), (0xC0, 4)),
            ('ImageMagick baseline 4:2:0', 'magick', lambda: magick(['-sampling-factor', '4:2:0']), (0xC0, 3)),
            ('ImageMagick 4:4:4', 'magick', lambda: magick(['-sampling-factor', '4:4:4', '-quality', '92']),
             (0xC0, 3)),
            ('ImageMagick progressive', 'magick', lambda: magick(['-interlace', 'JPEG']), (0xC2, 3)),
            ('ImageMagick greyscale', 'magick', lambda: magick(['-colorspace', 'Gray']), (0xC0, 1)),
            ('ImageMagick CMYK', 'magick', lambda: magick(['-colorspace', 'CMYK']), (0xC0, 4)),
        ]

    def test_written_by_peers(self):
        for name, writer, make, kind in self.peer_cases():
            with self.subTest(name):
                if writer == 'magick' and not peers.have_magick():
                    self.skipTest('ImageMagick is not installed')
                jpeg = make()
                self.assertEqual(frame_of(jpeg), kind, f'{name}: the peer wrote another kind')
                self.assertPixelsEqual(self.ours_rgb(jpeg), pillow_decoded(jpeg)[0], name)

    def test_corpus_files(self):
        # What we read of a sample file, cut-short ones included, is what Pillow reads; only
        # files that are not VALID may be refused.
        for name, status in listed_corpus_files():
            with self.subTest(name, status=status):
                path = os.path.join(CORPUS, name)
                ours = self.path('.bmp')
                done = self.converter.run(path, ours)
                if done.returncode != 0:
                    self.assertNotEqual(status, 'VALID', done.stderr)
                    self.assertIn('Cannot read the JPEG image: ', done.stderr)
                    continue
                self.assertPixelsEqual(peers.pillow_rgb(ours), pillow_decoded(path)[0], name)

    # ------------------------------------------------------------ the converter's options

    def test_options_apply_to_jpeg_only(self):
        source = self.path('.bmp')
        peers.save_rgb(source, smooth_picture(8, 8))
        junk = self.path('.jpg')
        with open(junk, 'wb') as f:
            f.write(b'not a JPEG file')
        cases = [
            # (what, arguments, exit status, text of the message)
            ('quality 0', ['--quality', '0', source, self.path('.jpg')], 2, '--quality must be from 1 to 100'),
            ('quality 101', ['--quality', '101', source, self.path('.jpg')], 2, '--quality must be from 1 to 100'),
            ('quality not a number', ['--quality', 'high', source, self.path('.jpg')], 2, 'needs a number'),
            ('quality without a value', [source, self.path('.jpg'), '--quality'], 2, '--quality needs a value'),
            ('quality for BMP', ['--quality', '50', source, self.path('.bmp')], 2, 'JPEG only'),
            ('progressive for PCX', ['--progressive', source, self.path('.pcx')], 2, 'JPEG only'),
            ('grayscale for GIF', ['--grayscale', source, self.path('.gif')], 2, 'JPEG only'),
            ('8 bits for JPEG', ['--bits', '8', source, self.path('.jpg')], 2, 'JPEG cannot be written with 8'),
            ('input not a JPEG', [junk, self.path('.bmp')], 1, 'Cannot read the JPEG image: Not a JPEG file'),
        ]
        self.assertRefused(cases)
        done = self.converter.run('--help')
        for option in ('--quality N', '--progressive', '--grayscale', 'JPEG'):
            self.assertIn(option, done.stdout)


if __name__ == '__main__':
    peers.main()
