#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads a saved picture with independent readers and compares it with what was expected.

usage: check_picture.py FILE EXPECTED.png [--bits 555|565] [--max-error E] [--kind baseline|progressive] [--components N]

Lossless files must decode (Pillow) to exactly the expected pixels (with --bits, in the bits a
15- or 16-bit file stores: readers widen them to 8 bits in different ways); with --max-error the mean
absolute difference per channel may be up to E (JPEG). JPEG files are also decoded by djpeg and
their frame kind and component count checked."""

import argparse
import io
import subprocess

from PIL import Image, ImageChops, ImageStat


def jpeg_frame(data):
    """(kind, components) from the first start-of-frame marker."""
    i = 2
    while i + 4 <= len(data):
        if data[i] != 0xFF:
            raise SystemExit("not a JPEG marker stream")
        marker = data[i + 1]
        length = int.from_bytes(data[i + 2:i + 4], "big")
        if marker in (0xC0, 0xC2):
            return ("baseline" if marker == 0xC0 else "progressive"), data[i + 9]
        i += 2 + length
    raise SystemExit("no start of frame")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("expected")
    parser.add_argument("--bits")
    parser.add_argument("--max-error", type=float)
    parser.add_argument("--kind")
    parser.add_argument("--components", type=int)
    args = parser.parse_args()

    expected = Image.open(args.expected).convert("RGB")
    picture = Image.open(args.file).convert("RGB")
    if picture.size != expected.size:
        raise SystemExit(f"size {picture.size}, expected {expected.size}")
    if args.kind:
        data = open(args.file, "rb").read()
        kind, components = jpeg_frame(data)
        if kind != args.kind or components != args.components:
            raise SystemExit(f"JPEG is {kind} with {components} components")
        ppm = subprocess.run(["djpeg", "-pnm", args.file], capture_output=True, check=True).stdout
        if Image.open(io.BytesIO(ppm)).size != expected.size:
            raise SystemExit("djpeg reads another size")
        if components == 1:
            expected = expected.convert("L").convert("RGB")
        error = max(ImageStat.Stat(ImageChops.difference(picture, expected)).mean)
        if error > args.max_error:
            raise SystemExit(f"mean error {error:.2f} above {args.max_error}")
    elif args.bits:
        shifts = [8 - int(b) for b in args.bits]
        def stored(image):
            return [tuple(c >> s for c, s in zip(p, shifts)) for p in image.getdata()]
        if stored(picture) != stored(expected):
            raise SystemExit(f"pixels differ from the expected picture in the {args.bits} bits stored")
    elif picture.tobytes() != expected.tobytes():
        raise SystemExit("pixels differ from the expected picture")


if __name__ == "__main__":
    main()
