#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the about box's logo: the program's name in a red selection frame on black.

Run with Debian's Python (it has Pillow): /usr/bin/python3 dialogs/make_logo.py
It writes dialogs/about/logo.png, 393 x 58 pixels, 8 bits per pixel with a palette.
"""
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 393, 58
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_SIZE = 40
RED = (255, 0, 0)
GRIP = 5  # side of the square handles on the frame's corners and edges


def silver(y, top, bottom):
    """Light at the top of the letters, darker towards their foot."""
    t = (y - top) / max(1, bottom - top)
    level = round(255 - 90 * t)
    return (level, level, level)


def draw_name(image, text, font):
    draw = ImageDraw.Draw(image)
    left, top, right, bottom = draw.textbbox((0, 0), text, font=font)
    x = (WIDTH - (right - left)) // 2 - left
    y = (HEIGHT - (bottom - top)) // 2 - top
    mask = Image.new("L", image.size, 0)
    ImageDraw.Draw(mask).text((x, y), text, font=font, fill=255)
    shade = Image.new("RGB", image.size)
    shade_draw = ImageDraw.Draw(shade)
    for row in range(HEIGHT):
        shade_draw.line([(0, row), (WIDTH, row)], fill=silver(row, y + top, y + bottom))
    image.paste(shade, (0, 0), mask)
    return (x + left, y + top, x + right, y + bottom)


def draw_frame(image, box):
    draw = ImageDraw.Draw(image)
    left, top, right, bottom = box[0] - 14, 4, box[2] + 14, HEIGHT - 5
    draw.rectangle([left, top, right, bottom], outline=RED)
    middle_x, middle_y = (left + right) // 2, (top + bottom) // 2
    half = GRIP // 2
    for gx in (left, middle_x, right):
        for gy in (top, middle_y, bottom):
            if gx == middle_x and gy == middle_y:
                continue
            draw.rectangle([gx - half, gy - half, gx + half, gy + half], fill=RED)


def main():
    image = Image.new("RGB", (WIDTH, HEIGHT), (0, 0, 0))
    box = draw_name(image, "Vistrel", ImageFont.truetype(FONT, FONT_SIZE))
    draw_frame(image, box)
    out = Path(__file__).with_name("logo.png")
    image.quantize(colors=256, method=Image.Quantize.MEDIANCUT).save(out, bits=8)


if __name__ == "__main__":
    main()
