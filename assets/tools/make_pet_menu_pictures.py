#!/usr/bin/python3
"""Draws the pet menu's pictures. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_pet_menu_pictures.py

Writes assets/pictures/petmenu/<name>.png:

- the items' pictures, 16 x 16: hammer (beat), present (feed), white_cross (take out),
  circle_cross (cancel work), pencil_sheet (rename), point (send to work, finish work);
- the meters' common frame, 8 pixels high: frame_left (4 wide, the rounded left end) and
  frame_middle (1 wide, stretched);
- the bars' fills, 1 x 6, stretched: fill_exp, fill_mood, fill_beaten, fill_alcohol,
  fill_hangover, fill_ill, fill_work.

Everything is drawn at four times the size and scaled down.
"""
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "petmenu"
S = 4
INK = (60, 44, 36, 255)
WHITE = (255, 255, 255, 255)
RED = (196, 40, 40, 255)


def canvas(w, h):
    img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def save(img, name, w, h):
    img.resize((w, h), Image.LANCZOS).save(OUT / f"{name}.png", optimize=True)


def s(*v):
    return [x * S for x in v]


def hammer():
    img, d = canvas(16, 16)
    # handle from the bottom left up to the head
    d.line(s(3, 14, 10, 6), fill=(150, 100, 60, 255), width=2 * S)
    d.polygon([tuple(s(6, 3)), tuple(s(10, 0)), tuple(s(15, 5)), tuple(s(11, 9))], fill=(120, 124, 132, 255), outline=INK)
    save(img, "hammer", 16, 16)


def present():
    img, d = canvas(16, 16)
    d.rectangle(s(2, 6, 14, 15), fill=(220, 60, 80, 255), outline=INK, width=S // 2)
    d.rectangle(s(1, 4, 15, 7), fill=(235, 80, 100, 255), outline=INK, width=S // 2)
    d.rectangle(s(7, 4, 9, 15), fill=(250, 210, 60, 255))
    d.ellipse(s(4, 1, 8, 5), outline=(250, 210, 60, 255), width=S)
    d.ellipse(s(8, 1, 12, 5), outline=(250, 210, 60, 255), width=S)
    save(img, "present", 16, 16)


def white_cross():
    img, d = canvas(16, 16)
    d.rounded_rectangle(s(0, 0, 16, 16), radius=3 * S, fill=RED)
    d.line(s(4, 4, 12, 12), fill=WHITE, width=2 * S)
    d.line(s(12, 4, 4, 12), fill=WHITE, width=2 * S)
    save(img, "white_cross", 16, 16)


def circle_cross():
    img, d = canvas(16, 16)
    d.ellipse(s(1, 1, 15, 15), outline=RED, width=int(1.5 * S))
    d.line(s(5, 5, 11, 11), fill=RED, width=int(1.5 * S))
    d.line(s(11, 5, 5, 11), fill=RED, width=int(1.5 * S))
    save(img, "circle_cross", 16, 16)


def pencil_sheet():
    img, d = canvas(16, 16)
    d.rectangle(s(1, 2, 11, 15), fill=WHITE, outline=INK, width=S // 2)
    for y in (5, 8, 11):
        d.line(s(3, y, 9, y), fill=(150, 160, 180, 255), width=S // 2)
    d.line(s(6, 13, 14, 3), fill=(240, 180, 40, 255), width=2 * S)
    d.polygon([tuple(s(5, 15)), tuple(s(5, 12)), tuple(s(7, 13))], fill=INK)
    save(img, "pencil_sheet", 16, 16)


def point():
    img, d = canvas(16, 16)
    d.ellipse(s(5, 5, 11, 11), fill=(70, 150, 70, 255))
    save(img, "point", 16, 16)


def frame():
    img, d = canvas(4, 8)
    d.rounded_rectangle(s(0, 0, 8, 8), radius=3 * S, fill=(235, 230, 224, 255), outline=(140, 128, 118, 255), width=S)
    save(img, "frame_left", 4, 8)
    img, d = canvas(1, 8)
    d.rectangle(s(0, 0, 1, 8), fill=(235, 230, 224, 255))
    d.rectangle(s(0, 0, 1, 1), fill=(140, 128, 118, 255))
    d.rectangle([0, 7 * S, S, 8 * S], fill=(140, 128, 118, 255))
    save(img, "frame_middle", 1, 8)


FILLS = {
    "fill_exp": ((250, 200, 60), (220, 150, 20)),
    "fill_mood": ((120, 210, 90), (60, 160, 50)),
    "fill_beaten": ((150, 90, 170), (110, 50, 130)),
    "fill_alcohol": ((240, 140, 50), (200, 90, 20)),
    "fill_hangover": ((150, 150, 160), (100, 100, 112)),
    "fill_ill": ((120, 190, 210), (60, 140, 170)),
    "fill_work": ((80, 140, 230), (40, 90, 190)),
}


def fills():
    for name, (top, bottom) in FILLS.items():
        img = Image.new("RGBA", (1, 6))
        for y in range(6):
            t = y / 5
            img.putpixel((0, y), tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
        img.save(OUT / f"{name}.png", optimize=True)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    hammer()
    present()
    white_cross()
    circle_cross()
    pencil_sheet()
    point()
    frame()
    fills()


if __name__ == "__main__":
    main()
