#!/usr/bin/python3
"""Draws the pictures of the coin shop and its prompts. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_shop_pictures.py

Writes assets/pictures/shop/<name>.png: the tile background "bg" (180 x 210), the tile
pictures "01" to "08" (coin piles, growing), the effect pictures "tomato", "petails",
"diamonds", "snowball", "kissx3" and "noLight" (120 x 90 each), and the prompts' pictures
"nomoney" (an empty purse), "promo" (a x2 burst) and "pro" (the PRO badge), 120 x 90.
Everything is drawn at four times the size and scaled down, so edges are smooth.
"""
import math
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "shop"
S = 4
W, H = 120, 90
GOLD, GOLD_DARK, GOLD_LIGHT = "#F5B301", "#B97F00", "#FFE27A"


def canvas(w=W, h=H):
    img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def save(img, name, w=W, h=H):
    img.resize((w, h), Image.LANCZOS).save(OUT / f"{name}.png")


def coin(d, cx, cy, r):
    d.ellipse([(cx - r) * S, (cy - r * 0.45) * S, (cx + r) * S, (cy + r * 0.45) * S + 3 * S], fill=GOLD_DARK)
    d.ellipse([(cx - r) * S, (cy - r * 0.45) * S, (cx + r) * S, (cy + r * 0.45) * S], fill=GOLD, outline=GOLD_DARK,
              width=S)
    d.ellipse([(cx - r * 0.6) * S, (cy - r * 0.25) * S, (cx + r * 0.6) * S, (cy + r * 0.25) * S], outline=GOLD_LIGHT,
              width=S)


def pile(n):
    img, d = canvas()
    # Columns of coins, more and taller as the tier grows.
    cols = min(n, 5)
    height = 1 + n
    for c in range(cols):
        cx = W / 2 + (c - (cols - 1) / 2) * 18
        for k in range(height - abs(c - cols // 2)):
            coin(d, cx, H - 14 - k * 5, 11)
    return img


def tomato():
    img, d = canvas()
    d.ellipse([30 * S, 22 * S, 90 * S, 80 * S], fill="#E53B2C", outline="#A1231A", width=2 * S)
    for a in range(5):
        t = a * 2 * math.pi / 5
        d.ellipse([(60 + 12 * math.cos(t) - 6) * S, (24 + 6 * math.sin(t) - 4) * S,
                   (60 + 12 * math.cos(t) + 6) * S, (24 + 6 * math.sin(t) + 4) * S], fill="#3C9A2E")
    return img


def petals():
    img, d = canvas()
    for a in range(6):
        t = a * math.pi / 3
        cx, cy = 60 + 18 * math.cos(t), 45 + 18 * math.sin(t)
        d.ellipse([(cx - 14) * S, (cy - 14) * S, (cx + 14) * S, (cy + 14) * S], fill="#F59AC0", outline="#D8659A",
                  width=S)
    d.ellipse([50 * S, 35 * S, 70 * S, 55 * S], fill="#FFD84D")
    return img


def diamonds():
    img, d = canvas()
    for cx, cy, r in ((40, 50, 20), (80, 40, 24), (62, 70, 14)):
        d.polygon([(cx * S, (cy - r) * S), ((cx + r * 0.8) * S, cy * S), (cx * S, (cy + r) * S),
                   ((cx - r * 0.8) * S, cy * S)], fill="#6EC6FF", outline="#1F7FC4")
        d.line([(cx - r * 0.8) * S, cy * S, (cx + r * 0.8) * S, cy * S], fill="#BDE6FF", width=S)
    return img


def snowball():
    img, d = canvas()
    d.ellipse([32 * S, 17 * S, 88 * S, 73 * S], fill="#FFFFFF", outline="#8CB8DA", width=2 * S)
    for cx, cy in ((48, 34), (70, 44), (55, 58)):
        d.ellipse([(cx - 4) * S, (cy - 4) * S, (cx + 4) * S, (cy + 4) * S], fill="#D6E9F7")
    return img


def kisses():
    img, d = canvas()
    for i, cx in enumerate((30, 60, 90)):
        cy = 45 + (i - 1) * 6
        d.chord([(cx - 14) * S, (cy - 10) * S, (cx + 14) * S, (cy + 10) * S], 180, 360, fill="#D8243A")
        d.chord([(cx - 14) * S, (cy - 6) * S, (cx + 14) * S, (cy + 12) * S], 0, 180, fill="#B01A2D")
    return img


def no_light():
    img, d = canvas()
    d.ellipse([40 * S, 12 * S, 80 * S, 52 * S], fill="#5C5F66", outline="#34363A", width=2 * S)
    d.rectangle([50 * S, 50 * S, 70 * S, 66 * S], fill="#8A8F98")
    d.line([40 * S, 12 * S, 80 * S, 66 * S], fill="#E8473A", width=4 * S)
    return img


def purse():
    img, d = canvas()
    d.rounded_rectangle([26 * S, 30 * S, 94 * S, 80 * S], radius=10 * S, fill="#9B6B3D", outline="#5E3D1E", width=2 * S)
    d.arc([40 * S, 14 * S, 80 * S, 46 * S], 180, 360, fill="#5E3D1E", width=3 * S)
    d.ellipse([54 * S, 48 * S, 66 * S, 60 * S], fill="#D9B36A")
    return img


def promo():
    img, d = canvas()
    pts = []
    for k in range(24):
        r = 42 if k % 2 == 0 else 30
        t = k * math.pi / 12
        pts.append(((60 + r * math.cos(t)) * S, (45 + r * math.sin(t) * 0.95) * S))
    d.polygon(pts, fill="#FFC940", outline="#E09A00")
    # "x2" drawn in strokes, so no font is needed.
    d.line([44 * S, 36 * S, 56 * S, 54 * S], fill="#B33F00", width=4 * S)
    d.line([56 * S, 36 * S, 44 * S, 54 * S], fill="#B33F00", width=4 * S)
    d.arc([60 * S, 30 * S, 76 * S, 44 * S], 180, 20, fill="#B33F00", width=4 * S)
    d.line([75 * S, 40 * S, 61 * S, 55 * S], fill="#B33F00", width=4 * S)
    d.line([61 * S, 55 * S, 77 * S, 55 * S], fill="#B33F00", width=4 * S)
    return img


def pro():
    img, d = canvas()
    d.rounded_rectangle([22 * S, 22 * S, 98 * S, 68 * S], radius=12 * S, fill="#2B2D31", outline=GOLD, width=3 * S)
    # P
    d.line([34 * S, 34 * S, 34 * S, 58 * S], fill=GOLD, width=4 * S)
    d.arc([28 * S, 34 * S, 48 * S, 48 * S], 270, 90, fill=GOLD, width=4 * S)
    # R
    d.line([54 * S, 34 * S, 54 * S, 58 * S], fill=GOLD, width=4 * S)
    d.arc([48 * S, 34 * S, 68 * S, 48 * S], 270, 90, fill=GOLD, width=4 * S)
    d.line([58 * S, 47 * S, 66 * S, 58 * S], fill=GOLD, width=4 * S)
    # O
    d.ellipse([72 * S, 34 * S, 90 * S, 58 * S], outline=GOLD, width=4 * S)
    return img


def background():
    w, h = 180, 210
    img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for y in range(h * S):
        t = y / (h * S)
        c = (int(255 - 20 * t), int(250 - 30 * t), int(235 - 60 * t), 255)
        d.line([0, y, w * S, y], fill=c)
    return img, w, h


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for n in range(1, 9):
        save(pile(n), f"{n:02d}")
    for name, make in (("tomato", tomato), ("petails", petals), ("diamonds", diamonds), ("snowball", snowball),
                       ("kissx3", kisses), ("noLight", no_light), ("nomoney", purse), ("promo", promo),
                       ("pro", pro)):
        save(make(), name)
    img, w, h = background()
    save(img, "bg", w, h)


if __name__ == "__main__":
    main()
