# SPDX-License-Identifier: MIT
"""Shared helpers for the interop tests: our converter, the peers that read and write the same
formats (Pillow, ImageMagick, netpbm), and deterministic test pictures.

Every script takes the path of vistrel-convert as its only argument and works in a temporary
folder of its own. Pictures are numpy arrays of shape (height, width, 3), red-green-blue."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

MAGICK = '/usr/bin/convert'
NETPBM_TOOLS = ('ppmtopcx', 'pcxtoppm', 'ppmtotga', 'tgatoppm', 'pamtotga')


def have_magick():
    return os.access(MAGICK, os.X_OK)


def have_netpbm():
    return all(shutil.which(tool) for tool in NETPBM_TOOLS)


class Converter:
    """Runs vistrel-convert."""

    def __init__(self, path):
        self.path = path

    def run(self, *args):
        return subprocess.run([self.path, *map(str, args)], capture_output=True, text=True)

    def convert(self, source, target, bits=None, monochrome=False):
        args = ([] if bits is None else ['--bits', bits]) + (['--monochrome'] if monochrome else [])
        done = self.run(*args, source, target)
        if done.returncode != 0:
            raise AssertionError(f'vistrel-convert {" ".join(map(str, args))} {source} {target} '
                                 f'exited {done.returncode}: {done.stderr.strip()}')


class InteropCase(unittest.TestCase):
    """Gives each test the converter and a scratch folder that is removed afterwards."""

    converter_path = None

    def setUp(self):
        self.converter = Converter(self.converter_path)
        scratch = tempfile.TemporaryDirectory(prefix='vistrel-interop-')
        self.addCleanup(scratch.cleanup)
        self.tmp = scratch.name
        self.counter = 0

    def path(self, suffix):
        """A fresh file name in the scratch folder."""
        self.counter += 1
        return os.path.join(self.tmp, f'f{self.counter}{suffix}')

    def ours_rgb(self, source):
        """What our readers make of a file: converted by us to a 24-bit BMP, opened by Pillow."""
        target = self.path('.bmp')
        self.converter.convert(source, target, bits=24)
        return pillow_rgb(target)

    def ours_indexed(self, source):
        """Indices and palette as our readers see them, through an 8-bit BMP of ours."""
        target = self.path('.bmp')
        self.converter.convert(source, target, bits=8)
        return pillow_indexed(target)

    def assertRefused(self, cases):
        """Each case (what, arguments, exit status, text of the message) fails as it says and
        writes no file."""
        for what, args, status, message in cases:
            with self.subTest(what):
                before = sorted(os.listdir(self.tmp))
                done = self.converter.run(*args)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual(sorted(os.listdir(self.tmp)), before, 'no file written')

    def assertPixelsEqual(self, have, want, what=''):
        self.assertEqual(have.shape, want.shape, f'{what}: size')
        if not np.array_equal(have, want):
            self.fail(f'{what}: {describe_difference(have, want)}')


def main():
    """Takes the converter path from the command line and runs the unittest cases."""
    if len(sys.argv) != 2:
        sys.exit(f'usage: {sys.argv[0]} PATH-OF-VISTREL-CONVERT')
    InteropCase.converter_path = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)


def describe_difference(have, want):
    """How many pixels (or palette entries) differ, and the first of them."""
    diff = np.abs(have.astype(int) - want.astype(int))
    if diff.ndim == 3:
        diff = diff.max(axis=2)
    where = np.argwhere(diff)
    first = tuple(int(i) for i in where[0])
    return (f'{len(where)} differ (by up to {diff.max()}); first at [y, x] = {list(first)}: '
            f'have {have[first].tolist()}, want {want[first].tolist()}')


# ---------------------------------------------------------------- readers


def pillow_rgb(path):
    with Image.open(path) as im:
        return np.asarray(im.convert('RGB'))


def pillow_indexed(path):
    """Pixel indices and the palette as an (n, 3) array."""
    with Image.open(path) as im:
        if im.mode != 'P':
            raise AssertionError(f'{path}: Pillow reads mode {im.mode}, not P')
        return np.asarray(im), np.array(im.getpalette(), np.uint8).reshape(-1, 3)


def parse_pnm(data):
    """A binary PPM or PGM (P6/P5) as (pixels (h, w, 3), maxval); samples kept as stored."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    magic, width, height, maxval = fields[0], *map(int, fields[1:])
    if maxval > 255 or magic not in (b'P5', b'P6'):
        raise AssertionError(f'unexpected PNM {magic} with maxval {maxval}')
    channels = 3 if magic == b'P6' else 1
    pixels = np.frombuffer(data, np.uint8, width * height * channels, pos + 1)
    pixels = pixels.reshape(height, width, channels)
    return np.repeat(pixels, 3 // channels, axis=2), maxval


def run_tool(args, stdin=None):
    done = subprocess.run(args, input=stdin, capture_output=True)
    if done.returncode != 0:
        raise AssertionError(f'{" ".join(args)} failed: {done.stderr.decode(errors="replace").strip()}')
    return done.stdout


def magick_rgb(path):
    """ImageMagick's reading, as 8-bit RGB (alpha dropped)."""
    pixels, maxval = parse_pnm(run_tool([MAGICK, path, '-depth', '8', 'ppm:-']))
    assert maxval == 255
    return pixels


def magick_colormap(path):
    """The colour map ImageMagick reads from a palette file, in file order."""
    text = run_tool([MAGICK, path, '-verbose', 'info:']).decode()
    lines = text.split('  Colormap:\n', 1)[1].splitlines()
    entries = []
    for line in lines:
        index, _, rest = line.strip().partition(': (')
        if not index.isdigit():
            break
        entries.append([int(float(v)) for v in rest.split(')')[0].split(',')[:3]])
    return np.array(entries, np.uint8)


def netpbm_read(tool, path):
    """pcxtoppm or tgatoppm: (pixels, maxval)."""
    return parse_pnm(run_tool([tool, path]))


def ppm_bytes(rgb):
    height, width = rgb.shape[:2]
    return b'P6\n%d %d\n255\n' % (width, height) + np.ascontiguousarray(rgb, np.uint8).tobytes()


# ---------------------------------------------------------------- pictures


def runs_and_noise(rng, height, width, draw):
    """Rows made of stretches that are either one repeated value or noise, so that encoders
    meet long runs, runs cut by the line's end, and single bytes alike."""
    rows = []
    for _ in range(height):
        row, x = [], 0
        while x < width:
            length = min(width - x, int(rng.integers(1, 90)))
            if rng.random() < 0.5:
                row.append(np.repeat(draw(1), length, axis=0))
            else:
                row.append(draw(length))
            x += length
        rows.append(np.concatenate(row, axis=0))
    return np.stack(rows)


def rgb_picture(width, height, seed=1):
    rng = np.random.default_rng(seed)
    return runs_and_noise(rng, height, width, lambda n: rng.integers(0, 256, (n, 3), dtype=np.uint8))


def distinct_palette(seed=1, count=256):
    """count different colours, so that equal colours mean equal indices."""
    rng = np.random.default_rng(seed)
    codes = rng.choice(1 << 24, count, replace=False)
    return np.stack([codes >> 16, codes >> 8 & 255, codes & 255], axis=1).astype(np.uint8)


def index_picture(width, height, seed=1, colours=256):
    rng = np.random.default_rng(seed)
    return runs_and_noise(rng, height, width, lambda n: rng.integers(0, colours, n, dtype=np.uint8))


def save_indexed(path, indices, palette, **options):
    im = Image.fromarray(indices, 'P')
    im.putpalette(palette.reshape(-1).tolist())
    im.save(path, **options)


def save_rgb(path, rgb, **options):
    Image.fromarray(rgb, 'RGB').save(path, **options)
