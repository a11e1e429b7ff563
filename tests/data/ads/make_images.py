#!/usr/bin/python3
"""Draws the advertisement fixture's images into img/: two advertisements,
each in the narrow and the wide form of the panel.

Run with Debian's python3 (python3-pil): /usr/bin/python3 tests/data/ads/make_images.py
The PNGs are committed; run this again only to change them.
"""
import os
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "img")
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
BOOK = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def banner(name, size, fill, ink, head, line):
    w, h = size
    img = Image.new("RGB", size, fill)
    d = ImageDraw.Draw(img)
    d.rectangle([3, 3, w - 4, h - 4], outline=ink, width=3)
    # A roller blind half drawn down, the product advertised.
    x, y, bw, bh = 18, 16, h - 44, h - 32
    d.rectangle([x, y, x + bw, y + 8], fill=ink)
    d.rectangle([x + 4, y + 8, x + bw - 4, y + bh * 0.7], fill=(255, 255, 255))
    d.line([x + bw - 10, y + 8, x + bw - 10, y + bh], fill=ink, width=2)
    big = ImageFont.truetype(BOLD, int(h * 0.3))
    small = ImageFont.truetype(BOOK, int(h * 0.17))
    tx = x + bw + 24
    d.text((tx, h * 0.16), head, font=big, fill=ink)
    d.text((tx, h * 0.6), line, font=small, fill=ink)
    img.save(os.path.join(ROOT, name), optimize=True)


def main():
    os.makedirs(ROOT, exist_ok=True)
    orange, dark = (0xFD, 0xB7, 0x2E), (0x40, 0x41, 0x42)
    purple, white = (0x5E, 0x11, 0x3D), (0xFF, 0xFF, 0xFF)
    banner("summer_narrow.png", (640, 140), orange, dark, "Summer blinds sale", "20% off every roller blind")
    banner("summer_wide.png", (1280, 140), orange, dark, "Summer blinds sale: 20% off",
           "Every roller blind, measured and fitted for you")
    banner("shutters_narrow.png", (640, 140), purple, white, "Shutters to measure", "Ask your fitter today")
    banner("shutters_wide.png", (1280, 140), purple, white, "Shutters made to measure",
           "Ask your fitter for a quote today")


if __name__ == "__main__":
    main()
