#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""GIF files that we write are read by Pillow to exactly our indices and palette (and to the
source picture where the reduction keeps its colours); GIF files that Pillow and ImageMagick
write, and the valid sample files, are read by us to the first frame that Pillow reads.

Our reading of a GIF is what the converter makes of it: a BMP at the depth of the decoded frame
(1, 4 or 8 bits) for indices and palette, a 24-bit BMP for colours. A transparent pixel is
compared by the colour of its palette entry, which is what both Pillow's first frame and our
picture show for it."""

import os
import re
import struct

import numpy as np
from PIL import Image

import peers

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'corpus', 'gif')

METHODS = ['popularity', 'median-cut', 'uniform784', 'uniform666', 'tripel', 'grayscale']
COLOUR_COUNTS = [1, 2, 16, 256, 3000]
SIZES = [(1, 1), (7, 5), (33, 4), (113, 157), (300, 7)]
WIDTH, HEIGHT = 37, 23  # of the peers' files: odd, and tall enough for Pillow to interlace


def grid(reds, greens, blues):
    return np.array([(r, g, b) for r in reds for g in greens for b in blues], np.uint8)


def kept_colours(method):
    """The colours a method keeps exactly, or None for any colour (popularity) or none (tripel,
    which keeps one channel per pixel)."""
    if method == 'median-cut':
        # One box per 4-bit cell shows the cell's top value; the darkest cell shows black.
        levels = range(15, 256, 16)
        return grid(levels, levels, levels)[1:]
    if method == 'uniform784':
        return grid([0, 43, 85, 128, 170, 213, 255], [0, 36, 73, 109, 146, 182, 219, 255], [0, 85, 170, 255])
    if method == 'uniform666':
        levels = [0, 51, 102, 153, 204, 255]
        return grid(levels, levels, levels)
    if method == 'grayscale':
        return np.repeat(np.arange(256, dtype=np.uint8)[:, None], 3, axis=1)
    return None


def colours_for(method, count, seed):
    """(count distinct colours, whether the method keeps them all)."""
    if count <= 256 and method != 'tripel':
        kept = kept_colours(method)
        if kept is None:
            return peers.distinct_palette(seed, count), True
        if len(kept) >= count:
            return np.random.default_rng(seed).permutation(kept)[:count], True
    return peers.distinct_palette(seed, count), False


def random_picture(width, height, colours, seed):
    """Runs and noise of the given colours; np.uint8 indices would stop at 256 of them."""
    rng = np.random.default_rng(seed)
    indices = peers.runs_and_noise(rng, height, width, lambda n: rng.integers(0, len(colours), n))
    return colours[indices]


def indexed(path):
    """Pillow's indices and palette (n, 3) of a file's first frame. Pillow opens a palette of
    black and white as mode 1 and a grey ramp as mode L; their palettes are implied."""
    with Image.open(path) as im:
        if im.mode == 'P':
            return np.asarray(im), np.array(im.getpalette(), np.uint8).reshape(-1, 3)
        if im.mode == '1':
            return np.asarray(im).astype(np.uint8), np.array([[0, 0, 0], [255, 255, 255]], np.uint8)
        if im.mode == 'L':
            return np.asarray(im), np.repeat(np.arange(256, dtype=np.uint8)[:, None], 3, axis=1)
        raise AssertionError(f'{path}: Pillow reads mode {im.mode}, not a palette')


def first_frame_rgb(path):
    """Pillow's first frame; converting from its palette keeps the colour of transparent pixels."""
    with Image.open(path) as im:
        return np.asarray(im.convert('RGB'))


def gif_blocks(path):
    """What a GIF file holds, from its blocks: a set of features ('bits N' for each colour table
    size, 'local table', 'interlaced', 'transparent', 'comment', 'looping', 'frames N') and the
    rectangle (left, top, width, height) of each frame."""
    with open(path, 'rb') as f:
        data = f.read()
    features, rectangles = set(), []

    def table(packed, kind):
        if not packed & 0x80:
            return 0
        features.add(f'bits {(packed & 7) + 1}')
        if kind == 'local':
            features.add('local table')
        return 3 << ((packed & 7) + 1)

    def sub_blocks(pos):
        blocks = []
        while data[pos]:
            blocks.append(data[pos + 1:pos + 1 + data[pos]])
            pos += 1 + data[pos]
        return blocks, pos + 1

    pos = 13 + table(data[10], 'global')
    while pos < len(data) and data[pos] != 0x3B:
        if data[pos] == 0x2C:
            rectangles.append(struct.unpack_from('<4H', data, pos + 1))
            packed = data[pos + 9]
            if packed & 0x40:
                features.add('interlaced')
            _, pos = sub_blocks(pos + 10 + table(packed, 'local') + 1)
        elif data[pos] == 0x21:
            label = data[pos + 1]
            blocks, pos = sub_blocks(pos + 2)
            if label == 0xF9 and blocks[0][0] & 1:
                features.add('transparent')
            elif label == 0xFE:
                features.add('comment')
            elif label == 0xFF and blocks[0] in (b'NETSCAPE2.0', b'ANIMEXTS1.0'):
                features.add('looping')
        else:
            raise AssertionError(f'{path}: unexpected byte {data[pos]:#x} at {pos}')
    features.add(f'frames {len(rectangles)}')
    return features, rectangles


def valid_corpus_files():
    with open(os.path.join(CORPUS, 'SOURCES.md'), encoding='utf-8') as notes:
        return sorted(re.findall(r'^\| `([^`]+)` \| VALID \|', notes.read(), re.MULTILINE))


class GifPeers(peers.InteropCase):

    def ours_indexed_gif(self, gif):
        """Our indices and palette of a GIF that we wrote (it has a global colour table), through
        a BMP at the depth our reader decodes that table to."""
        with open(gif, 'rb') as f:
            table_bits = (f.read(13)[10] & 7) + 1
        target = self.path('.bmp')
        self.converter.convert(gif, target, bits=1 if table_bits == 1 else 4 if table_bits <= 4 else 8)
        return indexed(target)

    def write_ours(self, source, method=None):
        target = self.path('.gif')
        done = self.converter.run(*(['--reduce', method] if method else []), source, target)
        if done.returncode != 0:
            raise AssertionError(f'vistrel-convert {source} {target} exited {done.returncode}: {done.stderr}')
        return target

    def assertPillowReadsAsWe(self, gif, what):
        pillow_indices, pillow_palette = indexed(gif)
        our_indices, our_palette = self.ours_indexed_gif(gif)
        self.assertPixelsEqual(pillow_indices, our_indices, f'{what}: indices')
        count = min(len(pillow_palette), len(our_palette))
        self.assertGreaterEqual(count, int(pillow_indices.max()) + 1, f'{what}: palette size')
        self.assertPixelsEqual(pillow_palette[:count], our_palette[:count], f'{what}: palette')
        return our_indices, our_palette

    def test_true_colour_pictures_written_by_us(self):
        for method in METHODS:
            for count in COLOUR_COUNTS:
                for width, height in SIZES:
                    with self.subTest(method=method, colours=count, width=width, height=height):
                        seed = width * 1000 + height + count
                        colours, kept = colours_for(method, count, seed)
                        picture = random_picture(width, height, colours, seed)
                        source = self.path('.bmp')
                        peers.save_rgb(source, picture)
                        gif = self.write_ours(source, method)
                        self.assertPillowReadsAsWe(gif, 'Pillow')
                        if kept:
                            self.assertPixelsEqual(peers.pillow_rgb(gif), picture, 'Pillow: pixels')

    def test_palette_pictures_written_by_us(self):
        # 1- and 8-bit BMP sources (a palette, a grey ramp, black and white) go to GIF as they
        # are, without a reduction.
        for mode in ['P', 'L', '1']:
            for width, height in SIZES:
                with self.subTest(mode=mode, width=width, height=height):
                    seed = width * 1000 + height
                    if mode == 'P':
                        indices = peers.index_picture(width, height, seed)
                        source = self.path('.bmp')
                        peers.save_indexed(source, indices, peers.distinct_palette(seed))
                    else:
                        colours = 2 if mode == '1' else 256
                        indices = peers.index_picture(width, height, seed, colours)
                        source = self.path('.bmp')
                        Image.fromarray(indices * np.uint8(255 // (colours - 1)), 'L').convert(mode).save(source)
                    want_indices, want_palette = indexed(source)
                    our_indices, our_palette = self.assertPillowReadsAsWe(self.write_ours(source), 'Pillow')
                    self.assertPixelsEqual(our_indices, want_indices, 'indices of the source')
                    self.assertPixelsEqual(our_palette[:len(want_palette)], want_palette, 'palette of the source')

    # ------------------------------------------------------------ files the peers write

    @staticmethod
    def pillow_frames(count, colours):
        frames = []
        for i in range(count):
            picture = random_picture(WIDTH, HEIGHT, peers.distinct_palette(20 + i, colours), 20 + i)
            frames.append(Image.fromarray(picture, 'RGB').convert('P', palette=Image.Palette.ADAPTIVE,
                                                                  colors=colours))
        return frames

    def write_pillow(self, frames, **options):
        target = self.path('.gif')
        frames[0].save(target, save_all=len(frames) > 1, append_images=frames[1:], **options)
        return target

    def write_magick(self, count, colours, args, alpha=False):
        """Frames from PNG files; settings in args come after the frames, so they apply to all."""
        sources = []
        for i in range(count):
            picture = random_picture(WIDTH, HEIGHT, peers.distinct_palette(30 + i, colours), 30 + i)
            if alpha:
                opaque = np.random.default_rng(40 + i).integers(0, 2, (HEIGHT, WIDTH, 1), dtype=np.uint8)
                picture = np.concatenate([picture, opaque * np.uint8(255)], axis=2)
            sources.append(self.path('.png'))
            Image.fromarray(picture).save(sources[-1])
        target = self.path('.gif')
        peers.run_tool([peers.MAGICK, *sources, *args, target])
        return target

    def peer_cases(self):
        """(name, writer, file maker, the features the file must hold)."""
        pillow, magick = self.write_pillow, self.write_magick
        frames = self.pillow_frames
        return [
            ('Pillow 8-bit interlaced', 'pillow', lambda: pillow(frames(1, 256), interlace=True),
             {'bits 8', 'interlaced'}),
            ('Pillow 8-bit', 'pillow', lambda: pillow(frames(1, 200), interlace=False), {'bits 8'}),
            ('Pillow 4-bit', 'pillow', lambda: pillow(frames(1, 16)), {'bits 4'}),
            # Pillow writes no table of fewer than 4 colours.
            ('Pillow 2 colours', 'pillow', lambda: pillow(frames(1, 2)), {'bits 2'}),
            ('Pillow animated with local tables, looping, transparent, comment', 'pillow',
             lambda: pillow(frames(3, 64), loop=0, duration=100, transparency=5, disposal=2,
                            comment=b'written by Pillow'),
             {'local table', 'looping', 'transparent', 'comment', 'frames 3'}),
            ('ImageMagick 8-bit interlaced', 'magick', lambda: magick(1, 256, ['-interlace', 'GIF']),
             {'bits 8', 'interlaced'}),
            ('ImageMagick 4-bit', 'magick', lambda: magick(1, 16, []), {'bits 4'}),
            ('ImageMagick 1-bit', 'magick', lambda: magick(1, 2, []), {'bits 1'}),
            ('ImageMagick transparent with a comment', 'magick',
             lambda: magick(1, 100, ['-set', 'comment', 'written by ImageMagick'], alpha=True),
             {'transparent', 'comment'}),
            ('ImageMagick animated with local tables, looping', 'magick',
             lambda: magick(3, 200, ['-set', 'delay', '10', '-loop', '0']), {'local table', 'looping', 'frames 3'}),
        ]

    def test_written_by_peers(self):
        for name, writer, make, features in self.peer_cases():
            with self.subTest(name):
                if writer == 'magick' and not peers.have_magick():
                    self.skipTest('ImageMagick is not installed')
                gif = make()
                missing = features - gif_blocks(gif)[0]
                self.assertFalse(missing, f'{name}: the peer wrote no {missing}')
                self.assertPixelsEqual(self.ours_rgb(gif), first_frame_rgb(gif), name)

    def test_valid_corpus_files(self):
        # Our picture is the first frame alone; Pillow places it on the screen, so only the
        # frame's rectangle of Pillow's picture is compared.
        for name in valid_corpus_files():
            with self.subTest(name):
                path = os.path.join(CORPUS, name)
                left, top, width, height = gif_blocks(path)[1][0]
                want = first_frame_rgb(path)[top:top + height, left:left + width]
                self.assertPixelsEqual(self.ours_rgb(path), want, name)


if __name__ == '__main__':
    peers.main()
