#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The VALID files of tests/corpus that have a reference PNG are read by us to the reference's
pixels. Which file is VALID and which reference belongs to it comes from each folder's
SOURCES.md, so a file added there is tested here.

Colour channels are compared; alpha is not, as our pictures have none (the references keep the
colour of transparent pixels). Exceptions, each decided from the file's header:
- layouts our readers refuse by design are skipped with the reason;
- 16-bit BMP: the references widen 5- and 6-bit channels by rounding, so +-1 is allowed;
- 5-bit TGA colours (16-bit pixels or 15/16-bit colour-map entries): we widen by x 8, so our
  value must be 8 times the 5-bit value the reference stands for."""

import os
import re

import numpy as np

import peers

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'corpus')
FOLDERS = ['bmp', 'pcx', 'tga']

# The reference went through a grey ICC profile (gamma 2.2), so it is up to 7 levels off the
# grey ramp that the file's palette holds (and ImageMagick 6 reads another palette). The picture
# must still be the same up to that tone curve: each of our values maps to one reference value,
# in the same order.
SAME_UP_TO_TONE_CURVE = {'ccbug_463951.pcx'}


def files_with_references(folder):
    """(file, reference) pairs for the VALID files of one corpus folder."""
    with open(os.path.join(CORPUS, folder, 'SOURCES.md'), encoding='utf-8') as notes:
        text = notes.read()
    valid = set(re.findall(r'^\| `([^`]+)` \| VALID \|', text, re.MULTILINE))
    pairs = []
    for reference, described in re.findall(r'^\| `(reference/[^`]+)` \|[^|]*\|[^|]*\|([^|]*)\|',
                                           text, re.MULTILINE):
        for name in re.findall(r'[\w.+-]+\.(?:bmp|pcx|tga)\b', described, re.IGNORECASE):
            if name in valid:
                pairs.append((name, reference))
    return sorted(pairs)


def header(path, size):
    with open(path, 'rb') as f:
        return f.read(size)


# The PCX layouts (bits per pixel, planes) that our reader decodes; it refuses the others.
PCX_LAYOUTS = {(8, 1), (8, 3), (1, 1), (1, 4)}


def refusal(path):
    """Why our readers refuse this file by design, or None."""
    extension = path.lower().rsplit('.', 1)[1]
    if extension == 'pcx':
        h = header(path, 128)
        version, bits, planes = h[1], h[3], h[65]
        if version != 5:
            return f'PCX version {version}: only version 5 is read'
        if (bits, planes) not in PCX_LAYOUTS:
            return f'PCX of {bits} bits x {planes} planes: only 8x1, 8x3, 1x1 and 1x4 are decoded'
    if extension == 'tga' and header(path, 18)[16] == 4:
        return '4-bit TGA'
    return None


def bmp_16_bit(path):
    return path.lower().endswith('.bmp') and int.from_bytes(header(path, 30)[28:30], 'little') == 16


def tga_5_bit_colours(path):
    if not path.lower().endswith('.tga'):
        return False
    h = header(path, 18)
    colour_map_type, image_type, entry_bits, pixel_bits = h[1], h[2], h[7], h[16]
    true_colour_16 = image_type in (2, 10) and pixel_bits == 16
    map_of_16 = colour_map_type == 1 and image_type in (1, 9) and entry_bits in (15, 16)
    return true_colour_16 or map_of_16


class CorpusReferences(peers.InteropCase):

    def test_valid_files_match_their_references(self):
        for folder in FOLDERS:
            pairs = files_with_references(folder)
            self.assertTrue(pairs, f'{folder}/SOURCES.md lists no VALID file with a reference')
            for name, reference in pairs:
                with self.subTest(file=f'{folder}/{name}'):
                    self.check(os.path.join(CORPUS, folder, name), os.path.join(CORPUS, folder, reference))

    def check(self, path, reference):
        reason = refusal(path)
        if reason:
            self.skipTest(f'refused by design: {reason}')
        ours = self.ours_rgb(path)
        want = peers.pillow_rgb(reference)
        if os.path.basename(path) in SAME_UP_TO_TONE_CURVE:
            self.assertSameUpToToneCurve(ours, want)
            return
        if tga_5_bit_colours(path):
            want = (np.round(want.astype(float) * 31 / 255) * 8).astype(np.uint8)
        elif bmp_16_bit(path) and ours.shape == want.shape:
            diff = np.abs(ours.astype(int) - want.astype(int)).max()
            self.assertLessEqual(diff, 1, 'widened 5/6-bit channels')
            return
        self.assertPixelsEqual(ours, want, os.path.basename(path))

    def assertSameUpToToneCurve(self, ours, want):
        self.assertEqual(ours.shape, want.shape, 'size')
        pairs = np.unique(np.stack([ours.reshape(-1), want.reshape(-1)], axis=1), axis=0)
        self.assertEqual(len(np.unique(pairs[:, 0])), len(pairs), 'one reference value for each of ours')
        self.assertTrue(np.all(np.diff(pairs[:, 1].astype(int)) >= 0), 'tone curve keeps the order')


if __name__ == '__main__':
    peers.main()
