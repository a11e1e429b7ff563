#!/usr/bin/python3
"""Draws the application's own images into Images/: the toolbar title, the
Home page background and the partner-site button's logo.

Run with Debian's python3 (python3-pil): /usr/bin/python3 tools/make_images.py
The PNGs are committed; run this again only to change them.
"""
import os
from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Images")
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
BOOK = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

YELLOW = (0xFF, 0xD1, 0x17, 255)
ORANGE = (0xFD, 0xB7, 0x2E, 255)
LIGHT = (0xEF, 0xEF, 0xEF, 255)
DARK = (0x40, 0x41, 0x42, 255)
MID = (0x93, 0x95, 0x98, 255)


def blind(draw, x, y, w, h, frame, slat, slats):
    """A window blind: a head rail and slats, the product the app sells."""
    rail = max(2, h // 8)
    draw.rounded_rectangle([x, y, x + w, y + rail], radius=rail // 2, fill=frame)
    gap = (h - rail) / slats
    for i in range(slats):
        top = y + rail + i * gap + gap * 0.25
        draw.rectangle([x + w * 0.06, top, x + w * 0.94, top + gap * 0.55], fill=slat)
    draw.line([x + w * 0.8, y + rail, x + w * 0.8, y + h], fill=frame, width=max(1, w // 40))


def title():
    # Drawn at twice the toolbar's size so it stays sharp on high-density screens.
    w, h = 360, 80
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    blind(d, 8, 12, 52, 56, YELLOW, LIGHT, 6)
    big = ImageFont.truetype(BOLD, 46)
    small = ImageFont.truetype(BOOK, 30)
    d.text((76, 40), "Vela", font=big, fill=YELLOW, anchor="lm")
    x = 76 + d.textlength("Vela", font=big) + 12
    d.text((x, 44), "Mobile", font=small, fill=LIGHT, anchor="lm")
    img.save(os.path.join(ROOT, "VelaTitle.PNG"))


def background():
    # Light, quiet, cropped to fill any window: a soft vertical gradient with
    # wide horizontal bands like a lowered blind seen close up.
    w, h = 1600, 1000
    img = Image.new("RGBA", (w, h), (255, 255, 255, 255))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / (h - 1)
        c = int(0xF7 - 0x14 * t)
        d.line([0, y, w, y], fill=(c, c, min(255, c + 3), 255))
    band = 64
    for i, y in enumerate(range(0, h, band)):
        shade = (0xD8, 0xD9, 0xDC, 45) if i % 2 else (0xFF, 0xFF, 0xFF, 40)
        d.rectangle([0, y, w, y + band // 2], fill=shade)
    img = img.filter(ImageFilter.GaussianBlur(10))
    d = ImageDraw.Draw(img)
    d.rectangle([0, h - 10, w, h], fill=ORANGE)
    img.convert("RGB").save(os.path.join(ROOT, "Background.png"))


def partner_logo():
    # Dark mark for the light partner-site button (shown at about 100 x 67).
    w, h = 300, 200
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    blind(d, 110, 18, 80, 80, DARK, MID, 5)
    font = ImageFont.truetype(BOLD, 40)
    d.text((w // 2, 134), "Partner", font=font, fill=DARK, anchor="mm")
    d.rounded_rectangle([70, 164, 230, 172], radius=4, fill=ORANGE)
    img.save(os.path.join(ROOT, "cuologo_dark.png"))


if __name__ == "__main__":
    title()
    background()
    partner_logo()
