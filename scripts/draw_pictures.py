#!/usr/bin/python3
"""Draws the program's pictures into data/pictures/: the about banner (720 x 163, RGBA,
transparent where the about box's dark background should show) and the program icon
(.ico with 16, 32, 48 and 256 pixel sizes). Needs python3-pil and fonts-dejavu-core.
The outputs are kept in the tree; run this again after changing the drawing."""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "data", "pictures")
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# The stripes of the emblem, left to right.
STRIPES = [(230, 40, 40), (250, 210, 30), (60, 200, 70), (40, 200, 230)]


def emblem(draw, x, y, size):
    """A rounded dark tile with four slanted stripes and a white P over them."""
    draw.rounded_rectangle([x, y, x + size - 1, y + size - 1], radius=size // 6, fill=(24, 28, 64, 255),
                           outline=(200, 200, 220, 255), width=max(1, size // 40))
    stripe = size / 11
    for i, colour in enumerate(STRIPES):
        left = x + size * 0.36 + i * stripe
        base = y + size * 0.86
        top = y + size * 0.22
        slant = size * 0.24
        draw.polygon([(left, base), (left + stripe, base), (left + stripe + slant, top), (left + slant, top)],
                     fill=colour + (255,))
    font = ImageFont.truetype(FONT_BOLD, int(size * 0.62))
    draw.text((x + size * 0.12, y + size * 0.10), "P", font=font, fill=(255, 255, 255, 255))


def banner():
    width, height = 720, 163
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    emblem(draw, 14, 14, 135)
    title = ImageFont.truetype(FONT_BOLD, 78)
    draw.text((172, 10), "Plenumbra", font=title, fill=(255, 255, 255, 255))
    line_y = 104
    for i, colour in enumerate(STRIPES):
        draw.rectangle([174 + i * 132, line_y, 174 + i * 132 + 126, line_y + 5], fill=colour + (255,))
    sub = ImageFont.truetype(FONT, 18)
    draw.text((174, 120), "Z80 · ZX Spectrum · ZX81 · Jupiter Ace · Amstrad CPC · MSX", font=sub,
              fill=(200, 204, 224, 255))
    return image


def icon():
    big = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    emblem(ImageDraw.Draw(big), 0, 0, 256)
    return big


def main():
    os.makedirs(OUT, exist_ok=True)
    # No text chunks or times: the same drawing gives the same bytes.
    banner().save(os.path.join(OUT, "about-banner.png"), optimize=True)
    icon().save(os.path.join(OUT, "plenumbra.ico"), sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
