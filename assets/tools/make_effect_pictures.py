#!/usr/bin/python3
"""Draws the enchantments' and video effects' pictures. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_effect_pictures.py

Writes assets/pictures/effects/<name>.png and assets/pictures/effects/manifest.json (the packed
pictures' manifest: natural width and height of a frame, frame count, milliseconds a frame shows):

- the seven enchantment clips: toad_effect, cow_effect, dog_effect, pig_effect, sheep_effect,
  bart_effect (the good guy) and cock_effect, 88 x 88;
- the video-effect clips ef_tomato, ef_kiss and ef_noLight (300 x 300) and the snowball's
  ef_snowball (330 x 330);
- the falling pieces, pre-rendered at the six blur levels 0-5: ef_petal_b<k> (48 x 48, six petal
  frames) and ef_diamond<c>_b<k> (160 x 160, three colours c, eight sparkle frames, the gem
  "diam" blurred at level k under an unblurred sparkle);
- clear_cat.png, the clear popup's cat face (120 x 120, not packed).

The video-effects menu's six tile pictures are the coin shop's (make_shop_pictures.py).
Everything is drawn at four times the size and scaled down.
"""
import json
import math
import pathlib
import sys

from PIL import Image, ImageFilter

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import picturepen  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "effects"

INK = (60, 40, 30, 255)
WHITE = (255, 255, 255, 255)


class Pen(picturepen.Pen):
    ink = INK


def heart(p, cx, cy, r, fill):
    p.circle(cx - r * 0.5, cy - r * 0.2, r * 0.55, fill)
    p.circle(cx + r * 0.5, cy - r * 0.2, r * 0.55, fill)
    p.poly([(cx - r * 1.02, cy - r * 0.05), (cx + r * 1.02, cy - r * 0.05), (cx, cy + r * 1.05)], fill)


def star(p, cx, cy, r, fill, n=4, inner=0.3, rot=-90):
    pts = []
    for i in range(n * 2):
        a = math.radians(rot + i * 180 / n)
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    p.poly(pts, fill)


def eyes(p, cx, cy, gap, r, blink=False):
    for sx in (-1, 1):
        if blink:
            p.line([(cx + sx * gap - r, cy), (cx + sx * gap + r, cy)], INK, r * 0.6)
        else:
            p.circle(cx + sx * gap, cy, r, WHITE)
            p.circle(cx + sx * gap, cy + r * 0.15, r * 0.55, INK)


# --- the seven enchantment clips: a face bobbing, a sparkle of magic going round ----------

def kind_frame(kind, t):
    p = Pen(88, 88)
    bob = math.sin(t * 2 * math.pi) * 3
    cx, cy = 44, 48 + bob
    blink = abs(t - 0.5) < 0.07
    if kind == "toad":
        p.ellipse(cx, cy + 6, 30, 22, (96, 176, 72, 255))
        p.circle(cx - 14, cy - 12, 10, (96, 176, 72, 255))
        p.circle(cx + 14, cy - 12, 10, (96, 176, 72, 255))
        eyes(p, cx, cy - 12, 14, 6, blink)
        p.arc(cx, cy + 6, 18, 9, 10, 170, (40, 90, 30, 255), 2.2)
        p.poly([(cx - 8, cy - 30), (cx + 8, cy - 30), (cx + 10, cy - 21), (cx - 10, cy - 21)], (250, 200, 40, 255))
    elif kind == "cow":
        p.ellipse(cx, cy, 26, 28, WHITE, INK, 1.5)
        p.ellipse(cx - 12, cy - 8, 8, 6, INK)
        p.ellipse(cx, cy + 16, 18, 11, (246, 170, 180, 255))
        p.circle(cx - 6, cy + 16, 2.5, INK)
        p.circle(cx + 6, cy + 16, 2.5, INK)
        p.poly([(cx - 22, cy - 22), (cx - 34, cy - 34), (cx - 16, cy - 26)], (220, 200, 160, 255))
        p.poly([(cx + 22, cy - 22), (cx + 34, cy - 34), (cx + 16, cy - 26)], (220, 200, 160, 255))
        eyes(p, cx, cy - 4, 10, 5, blink)
    elif kind == "dog":
        p.ellipse(cx, cy, 26, 26, (200, 150, 100, 255))
        p.ellipse(cx - 26, cy - 2, 9, 18, (130, 90, 60, 255))
        p.ellipse(cx + 26, cy - 2, 9, 18, (130, 90, 60, 255))
        p.ellipse(cx, cy + 12, 12, 9, (240, 220, 190, 255))
        p.circle(cx, cy + 8, 4.5, INK)
        eyes(p, cx, cy - 6, 10, 5, blink)
        p.ellipse(cx + 4, cy + 22 + bob * 0.5, 4, 6, (236, 100, 120, 255))
    elif kind == "pig":
        p.circle(cx, cy, 27, (248, 176, 190, 255))
        p.poly([(cx - 24, cy - 14), (cx - 22, cy - 34), (cx - 8, cy - 24)], (240, 150, 170, 255))
        p.poly([(cx + 24, cy - 14), (cx + 22, cy - 34), (cx + 8, cy - 24)], (240, 150, 170, 255))
        p.ellipse(cx, cy + 8, 11, 8, (236, 130, 150, 255))
        p.circle(cx - 4, cy + 8, 2.2, INK)
        p.circle(cx + 4, cy + 8, 2.2, INK)
        eyes(p, cx, cy - 8, 11, 4.5, blink)
    elif kind == "sheep":
        for a in range(0, 360, 40):
            p.circle(cx + 24 * math.cos(math.radians(a)), cy + 22 * math.sin(math.radians(a)), 11, (245, 245, 240, 255))
        p.ellipse(cx, cy + 4, 15, 19, (70, 60, 60, 255))
        eyes(p, cx, cy, 7, 4, blink)
    elif kind == "bart":
        p.circle(cx, cy, 26, (255, 214, 60, 255))
        for i in range(9):
            x = cx - 20 + i * 5
            p.poly([(x - 3, cy - 20), (x + 3, cy - 20), (x, cy - 32)], (255, 214, 60, 255))
        eyes(p, cx, cy - 6, 9, 7, blink)
        p.arc(cx, cy + 6, 13, 10, 20, 160, INK, 2.2)
        heart(p, cx + 30, cy - 26 - bob, 6, (236, 64, 122, 255))
    elif kind == "cock":
        p.ellipse(cx, cy + 4, 22, 24, (250, 246, 235, 255))
        for i, dx in enumerate((-10, 0, 10)):
            p.circle(cx + dx, cy - 22 - (4 if i == 1 else 0), 7, (225, 40, 40, 255))
        p.poly([(cx + 18, cy), (cx + 34, cy + 4), (cx + 18, cy + 8)], (250, 180, 30, 255))
        p.ellipse(cx + 16, cy + 16, 5, 8, (225, 40, 40, 255))
        eyes(p, cx + 4, cy - 6, 7, 4, blink)
    a = t * 2 * math.pi
    star(p, 44 + 36 * math.cos(a), 44 + 36 * math.sin(a), 6, (255, 230, 120, 255))
    star(p, 44 + 36 * math.cos(a + math.pi), 44 + 36 * math.sin(a + math.pi), 4, (200, 150, 255, 255))
    return p.done()


# --- video-effect clips --------------------------------------------------------------------

def tomato_frame(i, n):
    p = Pen(300, 300)
    t = i / (n - 1)
    red = (220, 50, 40, 255)
    if t < 0.45:
        k = t / 0.45
        r = 20 + 50 * k
        cx, cy = 150 + (1 - k) * 120, 150 - math.sin(k * math.pi) * 60 + (1 - k) * 40
        p.circle(cx, cy, r, red)
        p.poly([(cx - 10, cy - r), (cx, cy - r - 14), (cx + 10, cy - r)], (60, 150, 50, 255))
        p.circle(cx - r * 0.35, cy - r * 0.35, r * 0.18, (255, 160, 150, 255))
    else:
        k = (t - 0.45) / 0.55
        p.circle(150, 150, 70 + 20 * k, red)
        for j in range(10):
            a = j * 36 + 10
            d = 80 + 60 * k
            p.circle(150 + d * math.cos(math.radians(a)), 150 + d * math.sin(math.radians(a)), 14 - 6 * k, red)
            p.circle(150 + d * 0.6 * math.cos(math.radians(a + 18)), 150 + d * 0.6 * math.sin(math.radians(a + 18)), 5,
                     (250, 220, 120, 255))
        for j in range(5):
            x = 110 + j * 20
            p.ellipse(x, 220 + 60 * k, 6, 10 + 30 * k, red)
    return p.done()


def kiss_frame(i, n):
    p = Pen(300, 300)
    t = i / n
    lips = (230, 30, 80, 255)
    for j, (x, y) in enumerate(((150, 150), (80, 90), (220, 100), (100, 220), (210, 210))):
        k = (t + j * 0.2) % 1
        s = 18 + 28 * math.sin(k * math.pi)
        p.ellipse(x, y - s * 0.25, s, s * 0.35, lips)
        p.ellipse(x, y + s * 0.2, s * 0.9, s * 0.4, lips)
        p.line([(x - s * 0.9, y), (x + s * 0.9, y)], (150, 10, 50, 255), 2)
        heart(p, x + s, y - s, s * 0.3, (255, 120, 160, 255))
    return p.done()


def nolight_frame(i, n):
    p = Pen(300, 300)
    t = i / n
    blink = 0.45 < t < 0.55
    for sx in (-1, 1):
        if blink:
            p.line([(150 + sx * 40 - 22, 150), (150 + sx * 40 + 22, 150)], (250, 240, 120, 255), 5)
        else:
            p.ellipse(150 + sx * 40, 150, 22, 14, (250, 240, 120, 255))
            p.circle(150 + sx * 40 + 6 * math.sin(t * 2 * math.pi), 150, 7, (20, 20, 20, 255))
    p.ellipse(240, 60, 22, 22, (240, 240, 220, 200))
    p.ellipse(252, 52, 20, 20, (0, 0, 0, 0))
    return p.done()


def snowball_frame(i, n):
    # Flies in from the left and bursts on the right: facing right; the item mirrors it.
    p = Pen(330, 330)
    t = i / (n - 1)
    if t < 0.6:
        k = t / 0.6
        x, y, r = 40 + 220 * k, 200 - math.sin(k * math.pi) * 110, 18 + 18 * k
        p.circle(x, y, r, (245, 250, 255, 255), (170, 190, 220, 255), 2)
        p.circle(x - r * 0.3, y - r * 0.3, r * 0.3, WHITE)
        for j in range(3):
            p.circle(x - 30 - j * 22, y + j * 6, 6 - j * 1.5, (230, 240, 255, 180))
    else:
        k = (t - 0.6) / 0.4
        for j in range(14):
            a = math.radians(j * 360 / 14)
            d = 20 + 90 * k
            p.circle(260 + d * math.cos(a), 150 + d * math.sin(a), 12 - 7 * k, (245, 250, 255, 255))
        p.circle(260, 150, 34 * (1 - k) + 6, (235, 242, 255, 255))
    return p.done()


# --- falling pieces at six blur levels -----------------------------------------------------

def petal(variant):
    p = Pen(48, 48)
    hue = [(245, 120, 150, 255), (250, 160, 185, 255), (230, 80, 120, 255), (252, 190, 205, 255),
           (240, 100, 140, 255), (248, 140, 170, 255)][variant]
    a = variant * 30
    pts = []
    for k in range(40):
        u = k / 39 * math.pi
        r = 18 * math.sin(u) * (1 + 0.25 * math.sin(3 * u + variant))
        pts.append((24 + r * math.cos(u * 2 + math.radians(a)) * 0.55, 24 + 18 * math.cos(u) * 0.9))
    p.poly(pts, hue)
    p.line([(24, 8), (24, 40)], (200, 60, 100, 200), 1)
    return p.done()


def blur(img, level):
    if level == 0:
        return img
    pad = Image.new("RGBA", img.size, (0, 0, 0, 0))
    pad.alpha_composite(img)
    return pad.filter(ImageFilter.GaussianBlur(level * 0.9))


GEMS = [(120, 210, 255, 255), (255, 120, 200, 255), (200, 255, 180, 255)]


def gem(colour):
    p = Pen(160, 160)
    light = tuple(min(255, c + 70) for c in colour[:3]) + (255,)
    dark = tuple(int(c * 0.6) for c in colour[:3]) + (255,)
    p.poly([(40, 62), (80, 30), (120, 62), (80, 130)], colour)
    p.poly([(40, 62), (80, 30), (80, 62)], light)
    p.poly([(80, 62), (120, 62), (80, 130)], dark)
    p.poly([(58, 62), (80, 40), (102, 62), (80, 110)], light[:3] + (140,))
    return p.done()


def sparkle(i, n):
    p = Pen(160, 160)
    t = i / n
    s = 10 + 16 * abs(math.sin(t * math.pi))
    star(p, 104, 46, s, (255, 255, 255, 235), 4, 0.18, t * 90)
    star(p, 56, 90, s * 0.5, (255, 255, 255, 200), 4, 0.2, -t * 90)
    return p.done()


def cat_face():
    p = Pen(120, 120)
    fur = (250, 170, 80, 255)
    p.poly([(22, 50), (30, 12), (52, 36)], fur)
    p.poly([(98, 50), (90, 12), (68, 36)], fur)
    p.ellipse(60, 66, 42, 38, fur)
    p.ellipse(60, 80, 20, 13, (255, 230, 200, 255))
    eyes(p, 60, 58, 16, 8)
    p.poly([(55, 72), (65, 72), (60, 78)], (230, 100, 120, 255))
    p.arc(54, 80, 6, 5, 0, 180, INK, 1.6)
    p.arc(66, 80, 6, 5, 0, 180, INK, 1.6)
    for dy in (-3, 4):
        p.line([(36, 78 + dy), (12, 74 + dy * 2)], INK, 1.2)
        p.line([(84, 78 + dy), (108, 74 + dy * 2)], INK, 1.2)
    star(p, 96, 20, 9, (200, 150, 255, 255))
    return p.done()


def write_strip(name, frames, ms):
    w, h = frames[0].size
    strip = Image.new("RGBA", (w * len(frames), h), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        strip.alpha_composite(f, (i * w, 0))
    strip.save(OUT / f"{name}.png", optimize=True)
    return {"w": w, "h": h, "frames": len(frames), "ms": ms}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    manifest = {}
    for kind in ("toad", "cow", "dog", "pig", "sheep", "bart", "cock"):
        manifest[kind + "_effect"] = write_strip(kind + "_effect", [kind_frame(kind, i / 8) for i in range(8)], 120)
    manifest["ef_tomato"] = write_strip("ef_tomato", [tomato_frame(i, 13) for i in range(13)], 100)
    manifest["ef_kiss"] = write_strip("ef_kiss", [kiss_frame(i, 10) for i in range(10)], 100)
    manifest["ef_noLight"] = write_strip("ef_noLight", [nolight_frame(i, 10) for i in range(10)], 150)
    manifest["ef_snowball"] = write_strip("ef_snowball", [snowball_frame(i, 10) for i in range(10)], 75)
    petals = [petal(v) for v in range(6)]
    for k in range(6):
        manifest[f"ef_petal_b{k}"] = write_strip(f"ef_petal_b{k}", [blur(pt, k) for pt in petals], 0)
    sparkles = [sparkle(i, 8) for i in range(8)]
    for c, colour in enumerate(GEMS):
        g = gem(colour)
        for k in range(6):
            frames = []
            for s in sparkles:
                f = blur(g, k).copy()
                f.alpha_composite(s)
                frames.append(f)
            manifest[f"ef_diamond{c}_b{k}"] = write_strip(f"ef_diamond{c}_b{k}", frames, 90)
    cat_face().save(OUT / "clear_cat.png", optimize=True)
    (OUT / "manifest.json").write_text(json.dumps(manifest, indent=1, sort_keys=True) + "\n")


if __name__ == "__main__":
    main()
