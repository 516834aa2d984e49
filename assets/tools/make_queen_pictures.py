#!/usr/bin/python3
"""Draws the elections' pictures. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_queen_pictures.py

Writes assets/pictures/queen/<name>.png: "king" (a crowned king's bust) and "crown" (the
queen's crown), 120 x 90 each; and the vote button's thumbs-up "thumb_up" in three screen
densities (16, 32 and 48 pixels square, "thumb_up", "thumb_up_2x", "thumb_up_3x").
Everything is drawn at four times the size and scaled down.
"""
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "queen"
S = 4
GOLD, GOLD_DARK, GOLD_LIGHT = "#F2C230", "#A37C0A", "#FFE98A"
RUBY, SAPPHIRE, EMERALD = "#D03B4B", "#2F6FD0", "#2E9E5B"


def crown_shape(d, x0, y0, w, h, jewels=True):
    """A five-pointed crown whose box is (x0, y0, w, h)."""
    base = y0 + h
    band = h * 0.28
    pts = [(x0, base - band), (x0, y0 + h * 0.25), (x0 + w * 0.2, y0 + h * 0.55), (x0 + w * 0.35, y0 + h * 0.05),
           (x0 + w * 0.5, y0 + h * 0.5), (x0 + w * 0.65, y0 + h * 0.05), (x0 + w * 0.8, y0 + h * 0.55),
           (x0 + w, y0 + h * 0.25), (x0 + w, base - band)]
    d.polygon(pts, fill=GOLD, outline=GOLD_DARK, width=S * 2)
    d.rectangle([x0, base - band, x0 + w, base], fill=GOLD, outline=GOLD_DARK, width=S * 2)
    d.line([x0 + S * 2, base - band + S * 3, x0 + w - S * 2, base - band + S * 3], fill=GOLD_LIGHT, width=S * 2)
    for px, py in ((0, 0.25), (0.35, 0.05), (0.65, 0.05), (1, 0.25), (0.5, 0.5)):
        cx, cy, r = x0 + w * px, y0 + h * py, S * 4
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=GOLD_LIGHT, outline=GOLD_DARK, width=S)
    if jewels:
        for i, colour in enumerate((SAPPHIRE, RUBY, EMERALD)):
            cx, cy, r = x0 + w * (0.25 + 0.25 * i), base - band / 2, band * 0.3
            d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=colour, outline=GOLD_DARK, width=S)


def crown():
    w, h = 120 * S, 90 * S
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([w * 0.12, h * 0.78, w * 0.88, h * 0.96], fill=(0, 0, 0, 40))
    crown_shape(d, w * 0.14, h * 0.1, w * 0.72, h * 0.72)
    return img.resize((120, 90), Image.LANCZOS)


def king():
    w, h = 120 * S, 90 * S
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Mantle and shoulders, ermine collar.
    d.pieslice([w * 0.12, h * 0.62, w * 0.88, h * 1.5], 180, 360, fill="#8E1B2E", outline="#5A0F1C", width=S * 2)
    d.ellipse([w * 0.32, h * 0.6, w * 0.68, h * 0.78], fill="#FAFAFA", outline="#BBBBBB", width=S)
    for i in range(5):
        cx = w * (0.36 + 0.07 * i)
        d.ellipse([cx - S * 2, h * 0.68 - S * 2, cx + S * 2, h * 0.68 + S * 2], fill="#222222")
    # Face and beard.
    d.ellipse([w * 0.38, h * 0.3, w * 0.62, h * 0.66], fill="#F2C7A5", outline="#B98A68", width=S)
    d.chord([w * 0.38, h * 0.42, w * 0.62, h * 0.74], 0, 180, fill="#8B5A2B")
    d.ellipse([w * 0.44, h * 0.43, w * 0.47, h * 0.47], fill="#333333")
    d.ellipse([w * 0.53, h * 0.43, w * 0.56, h * 0.47], fill="#333333")
    crown_shape(d, w * 0.36, h * 0.04, w * 0.28, h * 0.3, jewels=False)
    return img.resize((120, 90), Image.LANCZOS)


def thumb(side):
    big = side * S * 2
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    u = big / 16
    colour = "#FFFFFF"
    # Cuff, then the fist with its raised thumb.
    d.rounded_rectangle([u * 1.5, u * 7, u * 4.5, u * 14.5], radius=u * 0.6, fill=colour)
    d.rounded_rectangle([u * 5.5, u * 7, u * 13.5, u * 14.5], radius=u * 1.4, fill=colour)
    d.polygon([(u * 5.5, u * 7.5), (u * 8, u * 1.5), (u * 9.8, u * 2), (u * 9.3, u * 7.5)], fill=colour)
    d.ellipse([u * 7.6, u * 1, u * 10.2, u * 3.4], fill=colour)
    for y in (9.2, 11.2, 13.0):
        d.line([u * 9.5, u * y, u * 13.5, u * y], fill=(0, 0, 0, 70), width=max(1, int(u * 0.35)))
    return img.resize((side, side), Image.LANCZOS)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    crown().save(OUT / "crown.png", optimize=True)
    king().save(OUT / "king.png", optimize=True)
    for name, side in (("thumb_up", 16), ("thumb_up_2x", 32), ("thumb_up_3x", 48)):
        thumb(side).save(OUT / f"{name}.png", optimize=True)


if __name__ == "__main__":
    main()
