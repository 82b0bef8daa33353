#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Every BMP layout that we write (1, 4, 8, 15, 16, 24 and 32 bits, with and without
--monochrome) is read by Pillow to our pixels: what our own reader makes of the same file.

15- and 16-bit files keep 5 or 6 bits per channel. We widen such a channel by repeating its
top bits (31 -> 255, 16 -> 132), Pillow 9.4 by v * 255 // 31 (or // 63 for 6 bits; 16 -> 131),
so there Pillow must give the value its own rule makes of our 5- or 6-bit value."""

import numpy as np

import peers

BITS = [1, 4, 8, 15, 16, 24, 32]
SIZES = [(1, 1), (7, 3), (37, 23)]
WHITE = np.array([255, 255, 255], np.uint8)
CHANNEL_BITS = {15: (5, 5, 5), 16: (5, 6, 5)}  # red, green, blue


def picture(width, height):
    """Colours with runs, a share of pure white (what --monochrome keeps) and a grey ramp."""
    rgb = peers.rgb_picture(width, height, seed=width + height)
    rng = np.random.default_rng(width * height)
    rgb[rng.random((height, width)) < 0.2] = WHITE
    rgb[0, : min(width, 256)] = np.arange(min(width, 256), dtype=np.uint8)[:, None]
    return rgb


def pillow_reading_of(ours, bits):
    """What Pillow makes of our pixels: for 15/16 bits each channel's n-bit value v (the top n
    bits of ours) widened to v * 255 // (2^n - 1)."""
    if bits not in CHANNEL_BITS:
        return ours
    out = np.empty_like(ours)
    for channel, n in enumerate(CHANNEL_BITS[bits]):
        value = ours[..., channel].astype(int) >> (8 - n)
        out[..., channel] = value * 255 // ((1 << n) - 1)
    return out


class BmpFormats(peers.InteropCase):

    def test_read_by_pillow(self):
        for width, height in SIZES:
            source_picture = picture(width, height)
            source = self.path('.bmp')
            peers.save_rgb(source, source_picture)
            for bits in BITS:
                for monochrome in (False, True):
                    with self.subTest(bits=bits, monochrome=monochrome, width=width, height=height):
                        target = self.path('.bmp')
                        self.converter.convert(source, target, bits=bits, monochrome=monochrome)
                        ours = self.ours_rgb(target)
                        self.assertPixelsEqual(peers.pillow_rgb(target), pillow_reading_of(ours, bits),
                                               'Pillow')
                        if monochrome:
                            # Only pure white stays white; everything else becomes black.
                            white = np.all(source_picture == WHITE, axis=2)
                            want = np.where(white[..., None], WHITE, np.uint8(0))
                            self.assertPixelsEqual(ours, want, 'monochrome')
                        elif bits >= 24:
                            self.assertPixelsEqual(ours, source_picture, 'lossless')


if __name__ == '__main__':
    peers.main()
