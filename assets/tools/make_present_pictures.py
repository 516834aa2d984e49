#!/usr/bin/python3
"""Draws the present pictures the content host serves: every present kind and flag of the
catalogue as <id>.png (large) and <id>_44x44.png (small), and the shop banner's texture.
Needs python3-pil.

    /usr/bin/python3 assets/tools/make_present_pictures.py

Writes assets/pictures/presents/ (served by zt-standin under /content/kite7/img/presents/) and
assets/pictures/shop/present_banner.png (embedded in the client). The flags reuse the flag
table of make_pictures.py. The ids are read from src/present/ztpresenttable.cpp.
"""
import colorsys
import hashlib
import math
import pathlib
import re
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_pictures as flags_kit  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "presents"
SHOP = ROOT / "pictures" / "shop"
TABLE = ROOT.parent / "src" / "present" / "ztpresenttable.cpp"
S = 4
SIZE = 100

# Flags the shared flag table lacks, in its own steps; the others map a present's code to a key.
EXTRA_FLAGS = {
    "jr": [("h", ["#000000", "#FFFFFF", "#007A3D"]), ("tri", "#CE1126", [(0, 0), (12, 10), (0, 20)]),
           ("star", "#FFFFFF", 4.5, 10, 1.8)],
    "kw": [("h", ["#007A3D", "#FFFFFF", "#CE1126"]), ("tri", "#000000", [(0, 0), (7, 6.7), (7, 13.3), (0, 20)])],
    "su": [("h", ["#CC0000"]), ("star", "#FFD700", 5, 4, 2)],
}
FLAG_KEYS = {"fg": "af", "ko": "kr"}


def ids():
    src = TABLE.read_text()
    kinds = re.findall(r'\{"(present_[a-z0-9_]+)", (?:true|false), (?:true|false), \d\}', src)
    flags = re.findall(r'"(present_flag_[a-z]+)"', src)
    assert len(kinds) == 98 and len(flags) == 29, (len(kinds), len(flags))
    return kinds, flags


def colour_of(name, sat=0.65, val=0.9):
    h = (int(hashlib.md5(name.encode()).hexdigest()[:6], 16) % 360) / 360.0
    r, g, b = colorsys.hsv_to_rgb(h, sat, val)
    return "#%02X%02X%02X" % (int(r * 255), int(g * 255), int(b * 255))


def darker(col, f=0.7):
    r, g, b = (int(col[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02X%02X%02X" % (min(255, int(r * f)), min(255, int(g * f)), min(255, int(b * f)))


def sc(v):
    return int(v * S)


def heart(d, cx, cy, r, fill):
    d.ellipse([sc(cx - r), sc(cy - r * 0.8), sc(cx), sc(cy + r * 0.2)], fill=fill)
    d.ellipse([sc(cx), sc(cy - r * 0.8), sc(cx + r), sc(cy + r * 0.2)], fill=fill)
    d.polygon([(sc(cx - r * 0.97), sc(cy - r * 0.15)), (sc(cx + r * 0.97), sc(cy - r * 0.15)), (sc(cx), sc(cy + r))],
              fill=fill)


def star(d, cx, cy, r, fill, n=5, inner=0.45):
    pts = []
    for i in range(2 * n):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(-90 + i * 180.0 / n)
        pts.append((sc(cx + rr * math.cos(a)), sc(cy + rr * math.sin(a))))
    d.polygon(pts, fill=fill)


def gift(d, col):
    d.rounded_rectangle([sc(18), sc(40), sc(82), sc(88)], radius=sc(5), fill=col)
    d.rectangle([sc(14), sc(30), sc(86), sc(44)], fill=darker(col, 0.85))
    d.rectangle([sc(45), sc(30), sc(55), sc(88)], fill="#FFE082")
    d.ellipse([sc(30), sc(14), sc(50), sc(32)], outline="#FFE082", width=sc(4))
    d.ellipse([sc(50), sc(14), sc(70), sc(32)], outline="#FFE082", width=sc(4))


def flower(d, col):
    d.line([sc(50), sc(52), sc(50), sc(95)], fill="#4CAF50", width=sc(5))
    d.ellipse([sc(52), sc(70), sc(72), sc(80)], fill="#66BB6A")
    for i in range(6):
        a = math.radians(i * 60)
        x, y = 50 + 18 * math.cos(a), 35 + 18 * math.sin(a)
        d.ellipse([sc(x - 13), sc(y - 13), sc(x + 13), sc(y + 13)], fill=col)
    d.ellipse([sc(40), sc(25), sc(60), sc(45)], fill="#FFD54F")


def gem(d, col):
    d.polygon([(sc(20), sc(38)), (sc(35), sc(18)), (sc(65), sc(18)), (sc(80), sc(38)), (sc(50), sc(88))], fill=col)
    d.polygon([(sc(20), sc(38)), (sc(80), sc(38)), (sc(50), sc(88))], fill=darker(col, 0.8))
    d.polygon([(sc(35), sc(18)), (sc(50), sc(38)), (sc(65), sc(18))], fill="#FFFFFF80")


def medal(d, col):
    d.polygon([(sc(30), sc(5)), (sc(45), sc(5)), (sc(58), sc(45)), (sc(43), sc(45))], fill="#1E88E5")
    d.polygon([(sc(70), sc(5)), (sc(55), sc(5)), (sc(42), sc(45)), (sc(57), sc(45))], fill="#E53935")
    d.ellipse([sc(22), sc(38), sc(78), sc(94)], fill="#FFC107")
    d.ellipse([sc(30), sc(46), sc(70), sc(86)], fill=col)
    star(d, 50, 66, 14, "#FFF8E1")


def egg(d, col, jewelled):
    d.ellipse([sc(25), sc(10), sc(75), sc(92)], fill=col)
    for y in (35, 55, 72):
        d.line([sc(28), sc(y), sc(72), sc(y)], fill="#FFF59D" if jewelled else "#FFFFFF", width=sc(3))
    if jewelled:
        for x, y in ((40, 45), (60, 45), (50, 63), (38, 80), (62, 80)):
            d.ellipse([sc(x - 4), sc(y - 4), sc(x + 4), sc(y + 4)], fill="#E1F5FE")


def bottle(d, col):
    d.rectangle([sc(42), sc(8), sc(58), sc(30)], fill=darker(col, 0.8))
    d.rounded_rectangle([sc(28), sc(28), sc(72), sc(94)], radius=sc(10), fill=col)
    d.rectangle([sc(32), sc(50), sc(68), sc(72)], fill="#FFF8E1")


def ring(d, col):
    d.ellipse([sc(20), sc(35), sc(80), sc(95)], outline="#FFC107", width=sc(9))
    gem_pts = [(sc(38), sc(30)), (sc(44), sc(16)), (sc(56), sc(16)), (sc(62), sc(30)), (sc(50), sc(42))]
    d.polygon(gem_pts, fill=col)


def ball(d, col):
    d.rectangle([sc(43), sc(6), sc(57), sc(18)], fill="#BDBDBD")
    d.ellipse([sc(15), sc(16), sc(85), sc(86)], fill=col)
    d.ellipse([sc(28), sc(28), sc(44), sc(44)], fill="#FFFFFF90")


def cake(d, col):
    d.rounded_rectangle([sc(15), sc(55), sc(85), sc(90)], radius=sc(6), fill=col)
    d.rounded_rectangle([sc(25), sc(30), sc(75), sc(58)], radius=sc(6), fill="#FCE4EC")
    d.rectangle([sc(15), sc(60), sc(85), sc(66)], fill="#FFFFFF")
    for x in (35, 50, 65):
        d.rectangle([sc(x - 2), sc(14), sc(x + 2), sc(30)], fill="#90CAF9")
        d.ellipse([sc(x - 4), sc(6), sc(x + 4), sc(15)], fill="#FFB300")


def doll(d, col):
    d.ellipse([sc(32), sc(8), sc(68), sc(44)], fill=col)
    d.rounded_rectangle([sc(30), sc(40), sc(70), sc(92)], radius=sc(12), fill=col)
    d.line([sc(10), sc(55), sc(90), sc(55)], fill=col, width=sc(10))
    for x in (44, 56):
        d.line([sc(x - 3), sc(22), sc(x + 3), sc(28)], fill="#000000", width=sc(2))
        d.line([sc(x + 3), sc(22), sc(x - 3), sc(28)], fill="#000000", width=sc(2))
    d.line([sc(60), sc(30), sc(85), sc(10)], fill="#9E9E9E", width=sc(2))


def animal(d, col):
    d.ellipse([sc(22), sc(40), sc(78), sc(94)], fill=col)
    d.ellipse([sc(30), sc(10), sc(70), sc(50)], fill=col)
    d.ellipse([sc(26), sc(6), sc(40), sc(20)], fill=darker(col))
    d.ellipse([sc(60), sc(6), sc(74), sc(20)], fill=darker(col))
    d.ellipse([sc(40), sc(24), sc(46), sc(30)], fill="#000000")
    d.ellipse([sc(54), sc(24), sc(60), sc(30)], fill="#000000")
    d.ellipse([sc(45), sc(33), sc(55), sc(40)], fill="#3E2723")


def present_picture(kind):
    img = Image.new("RGBA", (sc(SIZE), sc(SIZE)), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    col = colour_of(kind)
    name = kind[len("present_"):]
    if name.startswith("heart") or name in ("ocean_heart",):
        heart(d, 50, 50, 40, col if name != "ocean_heart" else "#1E88E5")
    elif name.startswith("flower"):
        flower(d, col)
    elif name in ("amber", "granatus", "topaz", "pearl", "ruby", "sapphire", "diamond"):
        gem(d, {"amber": "#FFA000", "granatus": "#B71C1C", "topaz": "#FFCA28", "pearl": "#ECEFF1",
                "ruby": "#E53935", "sapphire": "#1E40C8", "diamond": "#B3E5FC"}[name])
    elif name.startswith("medal"):
        medal(d, col)
    elif "egg" in name:
        egg(d, col, name.startswith("faber"))
    elif name in ("beer", "whisky", "perfume"):
        bottle(d, {"beer": "#F9A825", "whisky": "#8D6E63", "perfume": "#CE93D8"}[name])
    elif name == "wedding_ring" or name == "diadema":
        ring(d, "#B3E5FC")
    elif name.startswith("ny_ball") or name == "snow_globe":
        ball(d, col)
    elif name == "cake":
        cake(d, "#F48FB1")
    elif name.startswith("woodoo"):
        doll(d, "#A1887F" if name == "woodoo" else "#F06292")
    elif name.startswith("exclusive") or name in ("rabbit_foot",):
        animal(d, col)
    elif name in ("angel", "crescent", "9may", "horseshoe"):
        star(d, 50, 50, 42, col)
    else:
        gift(d, col)
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def flag_picture(flag):
    code = flag[len("present_flag_"):]
    steps = EXTRA_FLAGS.get(code) or flags_kit.FLAG_TABLE[FLAG_KEYS.get(code, code)]
    small = flags_kit.draw_flag(steps)
    big = small.resize((84, 60), Image.BICUBIC).convert("RGBA")
    return big


def banner():
    img = Image.new("RGB", (64, 64), "#5E2B97")
    d = ImageDraw.Draw(img)
    for y in range(64):
        t = y / 63.0
        d.line([(0, y), (63, y)], fill=(int(0x5E + 0x30 * t), int(0x2B + 0x10 * t), int(0x97 + 0x20 * t)))
    for x, y, r in ((10, 12, 2), (40, 30, 1.5), (52, 8, 1), (22, 48, 1.5), (58, 54, 2)):
        d.ellipse([x - r, y - r, x + r, y + r], fill="#FFE9A8")
    return img


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    SHOP.mkdir(parents=True, exist_ok=True)
    kinds, flags = ids()
    for k in kinds:
        big = present_picture(k)
        big.save(OUT / f"{k}.png", optimize=True)
        big.resize((44, 44), Image.LANCZOS).save(OUT / f"{k}_44x44.png", optimize=True)
    for f in flags:
        big = flag_picture(f)
        big.save(OUT / f"{f}.png", optimize=True)
        big.resize((44, 31), Image.LANCZOS).save(OUT / f"{f}_44x44.png", optimize=True)
    banner().save(SHOP / "present_banner.png", optimize=True)
    print("presents:", len(kinds), "flags:", len(flags))


if __name__ == "__main__":
    main()
