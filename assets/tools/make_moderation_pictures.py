#!/usr/bin/python3
"""Draws the ban and bail popups' pictures. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_moderation_pictures.py

Writes assets/pictures/moderation/<name>.png, 96 x 96, drawn at four times the size:
- ban_bars.png, a cell window with its bars and a sad cat's eyes behind them;
- bail_key.png, a gold key before an open cell door.
"""
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "moderation"
S = 4
W = H = 96


def canvas():
    img = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def b(*xs):
    return [x * S for x in xs]


def ban_bars():
    img, d = canvas()
    d.rounded_rectangle(b(8, 8, 88, 88), radius=10 * S, fill=(88, 92, 104, 255))
    d.rounded_rectangle(b(16, 16, 80, 80), radius=6 * S, fill=(34, 36, 44, 255))
    # the cat behind the bars
    d.ellipse(b(28, 34, 68, 74), fill=(70, 70, 78, 255))
    d.polygon(b(30, 42, 34, 26, 44, 36), fill=(70, 70, 78, 255))
    d.polygon(b(66, 42, 62, 26, 52, 36), fill=(70, 70, 78, 255))
    for cx in (40, 56):
        d.ellipse(b(cx - 5, 46, cx + 5, 56), fill=(250, 214, 80, 255))
        d.ellipse(b(cx - 2, 48, cx + 2, 56), fill=(20, 20, 20, 255))
    d.arc(b(42, 58, 54, 68), 200, 340, fill=(230, 230, 230, 255), width=2 * S)
    for x in (24, 36, 48, 60, 72):
        d.rectangle(b(x - 2, 14, x + 2, 82), fill=(190, 196, 208, 255))
    d.rectangle(b(14, 30, 82, 33), fill=(170, 176, 190, 255))
    return img


def bail_key():
    img, d = canvas()
    d.rectangle(b(14, 10, 62, 86), fill=(88, 92, 104, 255))
    d.polygon(b(62, 10, 84, 18, 84, 80, 62, 86), fill=(126, 132, 146, 255))
    for y in (22, 40, 58, 76):
        d.rectangle(b(66, y - 2, 82, y + 2), fill=(190, 196, 208, 255))
    gold, dark = (246, 190, 40, 255), (176, 120, 10, 255)
    d.ellipse(b(18, 40, 46, 68), fill=gold, outline=dark, width=2 * S)
    d.ellipse(b(27, 49, 37, 59), fill=(0, 0, 0, 0))
    d.rectangle(b(44, 51, 80, 57), fill=gold, outline=dark, width=S)
    d.rectangle(b(66, 57, 70, 66), fill=gold)
    d.rectangle(b(74, 57, 78, 63), fill=gold)
    return img


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, draw in (("ban_bars", ban_bars), ("bail_key", bail_key)):
        draw().resize((W, H), Image.LANCZOS).save(OUT / f"{name}.png", optimize=True)


if __name__ == "__main__":
    main()
