#!/usr/bin/python3
"""Draws the pictures of the room games. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_game_pictures.py

Writes assets/pictures/games/<name>.png, 48 x 48 each: "casino" (a stack of chips),
"quiz" (a speech bubble with a question mark) and "cities" (a map pin).
Everything is drawn at four times the size and scaled down, so edges are smooth.
"""
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "games"
S = 4
W = H = 48


def canvas():
    img = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def save(img, name):
    img.resize((W, H), Image.LANCZOS).save(OUT / f"{name}.png")


def box(*xy):
    return [v * S for v in xy]


def chip(d, cx, cy, r, face, edge):
    d.ellipse(box(cx - r, cy - r * 0.42 + 4, cx + r, cy + r * 0.42 + 4), fill=edge)
    d.ellipse(box(cx - r, cy - r * 0.42, cx + r, cy + r * 0.42), fill=face, outline=edge, width=S)
    d.ellipse(box(cx - r * 0.55, cy - r * 0.22, cx + r * 0.55, cy + r * 0.22), outline="#FFFFFF", width=S)


def casino():
    img, d = canvas()
    chip(d, 24, 34, 18, "#D8343F", "#7E1820")
    chip(d, 24, 24, 18, "#2F7DE1", "#163F78")
    chip(d, 24, 14, 18, "#F5B301", "#B97F00")
    save(img, "casino")


def quiz():
    img, d = canvas()
    d.rounded_rectangle(box(4, 4, 44, 36), radius=10 * S, fill="#7B4FD6", outline="#4A2A94", width=S)
    d.polygon([(12 * S, 34 * S), (10 * S, 45 * S), (22 * S, 35 * S)], fill="#7B4FD6")
    d.arc(box(16, 9, 32, 23), 180, 90, fill="#FFFFFF", width=4 * S)
    d.line(box(24, 23, 24, 27), fill="#FFFFFF", width=4 * S)
    d.ellipse(box(22, 29, 26, 33), fill="#FFFFFF")
    save(img, "quiz")


def cities():
    img, d = canvas()
    d.ellipse(box(10, 4, 38, 32), fill="#2EAD6B", outline="#17663D", width=S)
    d.polygon([(12 * S, 24 * S), (36 * S, 24 * S), (24 * S, 45 * S)], fill="#2EAD6B")
    d.ellipse(box(18, 12, 30, 24), fill="#FFFFFF")
    save(img, "cities")


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    casino()
    quiz()
    cities()
