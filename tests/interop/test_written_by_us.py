#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""PCX and TGA files that we write are read by Pillow and ImageMagick to exactly our pixels,
and for 8 bits to our indices and palette.

Our pixels are what our own reader makes of the file (converted back to BMP by us); that they
equal the BMP we started from is checked on the way."""

import peers

# 1x1 up to a few hundred pixels: widths around multiples of 4 and 8 and the 63-byte run limit,
# and primes.
SIZES = [(1, 1), (2, 1), (1, 2), (3, 2), (4, 3), (5, 2), (6, 1), (7, 5), (8, 3), (9, 2), (63, 2), (64, 3),
         (65, 4), (113, 157), (163, 109), (300, 7)]
FORMATS = ['pcx', 'tga']


class WrittenByUs(peers.InteropCase):

    def test_24_bit(self):
        for extension in FORMATS:
            for width, height in SIZES:
                with self.subTest(format=extension, width=width, height=height):
                    picture = peers.rgb_picture(width, height, seed=width * 1000 + height)
                    source = self.path('.bmp')
                    peers.save_rgb(source, picture)
                    ours = self.path('.' + extension)
                    self.converter.convert(source, ours, bits=24)

                    pixels = self.ours_rgb(ours)
                    self.assertPixelsEqual(pixels, picture, 'our reading of our file')
                    self.assertPixelsEqual(peers.pillow_rgb(ours), pixels, 'Pillow')
                    if peers.have_magick():
                        self.assertPixelsEqual(peers.magick_rgb(ours), pixels, 'ImageMagick')

    def test_8_bit_indices_and_palette(self):
        palette = peers.distinct_palette(seed=7)
        for extension in FORMATS:
            for width, height in SIZES:
                with self.subTest(format=extension, width=width, height=height):
                    indices = peers.index_picture(width, height, seed=width * 1000 + height)
                    source = self.path('.bmp')
                    peers.save_indexed(source, indices, palette)
                    ours = self.path('.' + extension)
                    self.converter.convert(source, ours, bits=8)

                    our_indices, our_palette = self.ours_indexed(ours)
                    self.assertPixelsEqual(our_indices, indices, 'our reading: indices')
                    self.assertPixelsEqual(our_palette[:256], palette, 'our reading: palette')

                    pillow_indices, pillow_palette = peers.pillow_indexed(ours)
                    self.assertPixelsEqual(pillow_indices, our_indices, 'Pillow: indices')
                    self.assertPixelsEqual(pillow_palette[:256], our_palette, 'Pillow: palette')
                    if peers.have_magick():
                        # The palette's colours are all different, so equal colours here
                        # mean equal indices.
                        self.assertPixelsEqual(peers.magick_colormap(ours), our_palette,
                                               'ImageMagick: colour map')
                        self.assertPixelsEqual(peers.magick_rgb(ours), our_palette[our_indices],
                                               'ImageMagick: pixels')


if __name__ == '__main__':
    peers.main()
