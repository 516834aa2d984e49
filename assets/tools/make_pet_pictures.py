#!/usr/bin/python3
"""Draws the pets' clips. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_pet_pictures.py

Writes assets/pictures/pets/<name>.png (a strip of frames side by side) and
assets/pictures/pets/manifest.json (the packed pictures' manifest: natural width and height of
a frame, frame count, milliseconds a frame shows):

- the 26 clips of the kind "pet_1" (a round fluffy creature), 100 x 100: eat, drunk_1-4,
  happy_1-7, ill, sad_1-9, sleep, wait_1-3;
- pillow, the cushion under every pet (100 x 40, one frame);
- the 12 clips of the kind "cat_1", 100 x 100: cat_asks, cat_chews, cat_cries, cat_help,
  cat_hi (140 frames), cat_loves, cat_music, cat_sad, cat_sits, cat_sleeps, cat_vomits,
  cat_wonders (100 frames). The two long clips are drawn so that their jumps back (cat_wonders
  88 -> 51, cat_hi 125 -> 64, frames from 1) join smoothly: the stretch between repeats one
  cycle of its motion.

Everything is drawn at twice the size and scaled down.
"""
import json
import math
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "pets"
S = 2
W = H = 100
MS = 80

INK = (50, 36, 30, 255)
WHITE = (255, 255, 255, 255)


class Pen:
    def __init__(self, w=W, h=H):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=1.0):
        self.d.ellipse([(cx - rx) * S, (cy - ry) * S, (cx + rx) * S, (cy + ry) * S], fill=fill,
                       outline=outline, width=max(1, int(width * S)))

    def circle(self, cx, cy, r, fill=None, outline=None, width=1.0):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def poly(self, pts, fill=None):
        self.d.polygon([(x * S, y * S) for x, y in pts], fill=fill)

    def line(self, pts, fill=INK, width=1.5):
        self.d.line([(x * S, y * S) for x, y in pts], fill=fill, width=max(1, int(width * S)), joint="curve")

    def arc(self, cx, cy, rx, ry, start, end, fill=INK, width=1.5):
        self.d.arc([(cx - rx) * S, (cy - ry) * S, (cx + rx) * S, (cy + ry) * S], start, end, fill=fill,
                   width=max(1, int(width * S)))

    def done(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def heart(p, cx, cy, r, fill=(230, 40, 80, 255)):
    p.circle(cx - r * 0.5, cy - r * 0.2, r * 0.55, fill)
    p.circle(cx + r * 0.5, cy - r * 0.2, r * 0.55, fill)
    p.poly([(cx - r * 1.02, cy - r * 0.05), (cx + r * 1.02, cy - r * 0.05), (cx, cy + r * 1.05)], fill)


def tear(p, cx, cy, r):
    p.poly([(cx, cy - r * 1.6), (cx - r, cy), (cx + r, cy)], (90, 170, 240, 255))
    p.circle(cx, cy, r, (90, 170, 240, 255))


def zzz(p, x, y, k):
    for i in range(3):
        s = 3 + i * 1.5
        yy = y - i * 8 - (k * 6) % 8
        p.line([(x + i * 6, yy), (x + i * 6 + s, yy), (x + i * 6, yy + s), (x + i * 6 + s, yy + s)], width=1.2)


def note(p, x, y):
    p.circle(x, y, 3, INK)
    p.line([(x + 2.6, y), (x + 2.6, y - 11), (x + 7, y - 8)], width=1.4)


def eyes(p, cx, cy, gap, style, t=0.0):
    for sx in (-1, 1):
        x = cx + sx * gap
        if style == "open":
            p.circle(x, cy, 5.5, WHITE)
            p.circle(x + math.sin(t) * 1.5, cy + 0.5, 3, INK)
            p.circle(x + math.sin(t) * 1.5 + 1, cy - 0.8, 1, WHITE)
        elif style == "happy":
            p.arc(x, cy + 2, 5, 4, 200, 340, width=2)
        elif style == "closed":
            p.arc(x, cy - 1, 5, 3, 20, 160, width=2)
        elif style == "sad":
            p.circle(x, cy + 1, 4.5, WHITE)
            p.circle(x, cy + 2, 2.5, INK)
            p.line([(x - 5 * sx, cy - 7), (x + 4 * sx, cy - 4)], width=1.6)
        elif style == "spiral":
            for k in range(3):
                p.arc(x, cy, 1.5 + k * 1.6, 1.5 + k * 1.6, int(t * 60 + k * 90) % 360, int(t * 60 + k * 90 + 240) % 360,
                      width=1.2)
        elif style == "cross":
            p.line([(x - 3.5, cy - 3.5), (x + 3.5, cy + 3.5)], width=1.8)
            p.line([(x - 3.5, cy + 3.5), (x + 3.5, cy - 3.5)], width=1.8)
        elif style == "heart":
            heart(p, x, cy, 4.5)


def mouth(p, cx, cy, style, k=0.0):
    if style == "smile":
        p.arc(cx, cy - 2, 7 + k * 3, 5 + k * 3, 20, 160, width=2)
    elif style == "grin":
        p.ellipse(cx, cy + 1, 8, 5 + k * 2, (150, 30, 40, 255))
        p.ellipse(cx, cy + 3 + k, 4, 2, (240, 110, 120, 255))
    elif style == "frown":
        p.arc(cx, cy + 5, 7, 4 + k, 200, 340, width=2)
    elif style == "flat":
        p.line([(cx - 5, cy), (cx + 5, cy)], width=2)
    elif style == "chew":
        p.ellipse(cx, cy, 5, 1 + 4 * abs(math.sin(k * math.pi)), (150, 30, 40, 255))
    elif style == "wavy":
        p.line([(cx - 7, cy), (cx - 3, cy - 2), (cx, cy + 1), (cx + 3, cy - 2), (cx + 7, cy)], width=1.8)
    elif style == "o":
        p.ellipse(cx, cy + 1, 3.5, 4, (150, 30, 40, 255))


# --- the pet (a round fluffy creature) ------------------------------------------------------

def pet(fr, n, body=(250, 190, 90, 255), eye="open", mth="smile", bounce=0.0, sway=0.0, squash=0.0,
        cheeks=None, extra=None, k=0.0):
    p = Pen()
    t = fr / n * 2 * math.pi
    dy = -abs(math.sin(t)) * bounce
    dx = math.sin(t) * sway
    sq = 1 + math.sin(t * 2) * squash
    cx, cy = 50 + dx, 60 + dy
    p.ellipse(50, 92, 24, 4, (0, 0, 0, 50))
    for sx in (-1, 1):
        p.ellipse(cx + sx * 18, cy + 22, 9, 6, body, INK, 1.2)
    p.ellipse(cx, cy, 30 / sq ** 0.5, 28 * sq, body, INK, 1.6)
    for sx in (-1, 1):
        p.ellipse(cx + sx * 20, cy - 24 * sq, 7, 9, body, INK, 1.4)
        p.ellipse(cx + sx * 20, cy - 24 * sq, 3.5, 5, (250, 150, 150, 255))
    p.ellipse(cx, cy + 8, 17, 13, (255, 235, 200, 255))
    eyes(p, cx, cy - 6, 10, eye, t)
    mouth(p, cx, cy + 9, mth, k if k else abs(math.sin(t)))
    if cheeks:
        for sx in (-1, 1):
            p.ellipse(cx + sx * 19, cy + 4, 5, 3, cheeks)
    if extra:
        extra(p, cx, cy, fr, n, t)
    return p.done()


def pet_clips():
    clips = {}
    happy_bodies = [(250, 190, 90, 255), (250, 200, 100, 255), (252, 205, 105, 255), (252, 210, 110, 255),
                    (254, 215, 115, 255), (255, 220, 120, 255), (255, 225, 125, 255)]
    for i in range(1, 8):
        def extra(p, cx, cy, fr, n, t, i=i):
            for h in range(i // 2):
                heart(p, cx - 28 + h * 18, 14 + math.sin(t + h) * 3, 4 + i * 0.3)
        clips["happy_%d" % i] = (12, lambda fr, n, i=i, extra=extra: pet(
            fr, n, happy_bodies[i - 1], "happy" if i > 2 else "open", "grin" if i > 4 else "smile",
            bounce=2 + i * 1.5, squash=0.02 * i, cheeks=(250, 130, 130, 180), extra=extra))
    sad_styles = {1: ("sad", "flat", 0), 2: ("sad", "frown", 0), 3: ("open", "flat", 0), 4: ("sad", "frown", 1),
                  5: ("sad", "frown", 1), 6: ("closed", "frown", 0), 7: ("sad", "frown", 2),
                  8: ("cross", "wavy", 0), 9: ("sad", "frown", 3)}
    for i, (e, m, tears) in sad_styles.items():
        def extra(p, cx, cy, fr, n, t, i=i, tears=tears):
            for j in range(tears):
                tear(p, cx - 12 + (j % 2) * 24, cy + 2 + ((fr * 2 + j * 5) % 14), 2.5)
            if i == 8:
                p.ellipse(cx + 14, cy - 16, 6, 4, (120, 90, 160, 255))
                p.line([(cx - 20, cy - 30), (cx - 12, cy - 22)], width=1.4)
                p.line([(cx - 12, cy - 30), (cx - 20, cy - 22)], width=1.4)
            if i == 6:
                zzz(p, cx + 22, cy - 24, fr / n)
        shade = 190 - i * 9
        clips["sad_%d" % i] = (12, lambda fr, n, e=e, m=m, extra=extra, shade=shade: pet(
            fr, n, (225, shade, 110, 255), e, m, sway=1.0, extra=extra))

    def drunk_extra(level):
        def extra(p, cx, cy, fr, n, t):
            if level in (1, 2):
                p.poly([(cx + 26, cy - 10), (cx + 38, cy - 10), (cx + 36, cy + 14), (cx + 28, cy + 14)],
                       (200, 240, 255, 200))
                p.poly([(cx + 27, cy), (cx + 37, cy), (cx + 36, cy + 14), (cx + 28, cy + 14)], (240, 170, 40, 230))
            for b in range(level):
                p.circle(cx - 24 + b * 10, 18 - ((fr * 3 + b * 7) % 16), 2 + b % 2, (200, 230, 255, 220))
            if level == 4:
                p.ellipse(cx, cy - 34, 14, 4, (120, 200, 255, 200))
        return extra
    for i, (e, m) in enumerate([("happy", "grin"), ("open", "wavy"), ("spiral", "wavy"), ("closed", "frown")], 1):
        clips["drunk_%d" % i] = (12, lambda fr, n, i=i, e=e, m=m: pet(
            fr, n, (250, 180, 110, 255), e, m, sway=2 + i * 1.5, cheeks=(230, 60, 60, 200), extra=drunk_extra(i)))

    def eat_extra(p, cx, cy, fr, n, t):
        p.ellipse(cx, cy + 26, 16, 5, (200, 80, 60, 255), INK, 1)
        p.circle(cx - 6, cy + 22, 4, (250, 210, 80, 255))
        p.circle(cx + 5, cy + 22, 3.5, (120, 200, 80, 255))
    clips["eat"] = (12, lambda fr, n: pet(fr, n, eye="happy", mth="chew", bounce=1, extra=eat_extra, k=fr / 3))

    def ill_extra(p, cx, cy, fr, n, t):
        p.line([(cx + 6, cy + 8), (cx + 22, cy + 16)], fill=(230, 230, 240, 255), width=3)
        p.circle(cx + 22, cy + 16, 2.5, (220, 40, 40, 255))
        p.ellipse(cx, cy - 30, 13, 4, (255, 255, 255, 255), INK, 1)
    clips["ill"] = (12, lambda fr, n: pet(fr, n, (190, 215, 140, 255), "sad", "flat", sway=0.6, extra=ill_extra))

    def sleep_extra(p, cx, cy, fr, n, t):
        zzz(p, cx + 20, cy - 22, fr / n)
    clips["sleep"] = (12, lambda fr, n: pet(fr, n, eye="closed", mth="o", squash=0.04, extra=sleep_extra))

    def wait_extra(kind):
        def extra(p, cx, cy, fr, n, t):
            if kind == 1:
                note(p, cx + 26, 22 - (fr % 6))
                note(p, cx - 30, 26 - ((fr + 3) % 6))
            elif kind == 2:
                p.circle(cx + 30, cy - 20, 9, WHITE, INK, 1.2)
                a = t
                p.line([(cx + 30, cy - 20), (cx + 30 + 6 * math.sin(a), cy - 20 - 6 * math.cos(a))], width=1.2)
            else:
                # at work: a hard hat and a pick
                p.ellipse(cx, cy - 24, 20, 8, (250, 200, 40, 255), INK, 1.2)
                p.line([(cx - 30, cy + 20), (cx - 22, cy - 4 + math.sin(t) * 5)], fill=(120, 80, 40, 255), width=3)
                p.line([(cx - 30, cy - 8 + math.sin(t) * 5), (cx - 14, cy + 0 + math.sin(t) * 5)], fill=(120, 120, 130, 255),
                       width=3)
        return extra
    clips["wait_1"] = (12, lambda fr, n: pet(fr, n, eye="happy", mth="smile", sway=2, extra=wait_extra(1)))
    clips["wait_2"] = (12, lambda fr, n: pet(fr, n, eye="open", mth="flat", sway=1, extra=wait_extra(2)))
    clips["wait_3"] = (12, lambda fr, n: pet(fr, n, eye="open", mth="flat", bounce=2, extra=wait_extra(3)))
    return clips


# --- the cat --------------------------------------------------------------------------------

CAT = (150, 150, 160, 255)


def cat(fr, n, t, eye="open", mth="smile", lift=0.0, sway=0.0, tail=0.0, body=CAT, extra=None, k=0.0,
        paw=0.0):
    p = Pen()
    cx, cy = 50 + sway, 62 - lift
    p.ellipse(50, 93, 24, 4, (0, 0, 0, 50))
    # the tail
    tx = cx + 22
    p.line([(tx, cy + 22), (tx + 12, cy + 10), (tx + 14 + tail * 6, cy - 6), (tx + 8 + tail * 10, cy - 16)], fill=INK,
           width=7)
    p.line([(tx, cy + 22), (tx + 12, cy + 10), (tx + 14 + tail * 6, cy - 6), (tx + 8 + tail * 10, cy - 16)], fill=body,
           width=5)
    p.ellipse(cx, cy + 14, 22, 18, body, INK, 1.5)
    for sx in (-1, 1):
        py = cy + 30 - (paw if sx < 0 else 0)
        p.ellipse(cx + sx * 10, py, 6, 4, body, INK, 1.2)
    # the head
    hy = cy - 12
    for sx in (-1, 1):
        p.poly([(cx + sx * 20, hy - 4), (cx + sx * 16, hy - 26), (cx + sx * 4, hy - 14)], INK)
        p.poly([(cx + sx * 18.5, hy - 5), (cx + sx * 15.5, hy - 23), (cx + sx * 6, hy - 14)], body)
        p.poly([(cx + sx * 16, hy - 8), (cx + sx * 15, hy - 18), (cx + sx * 9, hy - 13)], (240, 160, 170, 255))
    p.ellipse(cx, hy, 21, 17, body, INK, 1.5)
    eyes(p, cx, hy - 2, 8, eye, t)
    p.poly([(cx - 2.5, hy + 5), (cx + 2.5, hy + 5), (cx, hy + 8)], (240, 120, 140, 255))
    mouth(p, cx, hy + 11, mth, k)
    for sx in (-1, 1):
        for w in (-1, 1):
            p.line([(cx + sx * 8, hy + 7 + w), (cx + sx * 20, hy + 5 + w * 3)], fill=(60, 60, 60, 200), width=0.7)
    if extra:
        extra(p, cx, hy, fr, n, t)
    return p.done()


def cat_clips():
    clips = {}

    def cyc(fr, n):
        return fr / n * 2 * math.pi

    clips["cat_asks"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "open", "o", tail=math.sin(cyc(fr, n)),
                                                paw=4 * abs(math.sin(cyc(fr, n)))))
    clips["cat_chews"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "happy", "chew", k=fr / 4,
                                                 extra=lambda p, cx, hy, fr, n, t: p.ellipse(cx, hy + 52, 14, 4, (90, 140, 220, 255), INK, 1)))

    def cries(p, cx, hy, fr, n, t):
        for j in range(2):
            tear(p, cx - 8 + j * 16, hy + 4 + (fr * 2 + j * 4) % 14, 2.2)
    clips["cat_cries"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "sad", "frown", body=(140, 140, 155, 255),
                                                 extra=cries, sway=math.sin(cyc(fr, n))))

    def help_(p, cx, hy, fr, n, t):
        p.ellipse(cx + 12, hy - 6, 5, 3, (120, 90, 160, 255))
        p.line([(cx - 26, hy - 20), (cx - 30, hy - 30)], width=1.5)
        p.line([(cx + 26, hy - 20), (cx + 30, hy - 30)], width=1.5)
    clips["cat_help"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "cross", "wavy", sway=2 * math.sin(cyc(fr, n) * 2),
                                                paw=6 * abs(math.sin(cyc(fr, n))), extra=help_))

    def hi(fr, n):
        # 1-63: the greeting; 64-125: waving, one cycle that the jump repeats; then settling down.
        f = fr + 1
        if f < 64:
            lift = 8 * math.sin(f / 63 * math.pi)
            wave = 0
        elif f <= 125:
            lift = 0
            wave = abs(math.sin((f - 64) / 62 * 4 * math.pi))
        else:
            lift = 0
            wave = 0
        t = cyc(fr, n)

        def extra(p, cx, hy, fr, n, t):
            if wave:
                p.ellipse(cx - 26, hy + 8 - wave * 18, 6, 6, CAT, INK, 1.2)
        return cat(fr, n, t, "happy" if f >= 64 else "open", "smile", lift=lift, tail=math.sin(t * 3), extra=extra,
                   paw=0)
    clips["cat_hi"] = (140, hi)

    def loves(p, cx, hy, fr, n, t):
        heart(p, cx - 24, hy - 24 - (fr % 8), 5)
        heart(p, cx + 24, hy - 20 - ((fr + 4) % 8), 4)
    clips["cat_loves"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "heart", "smile", body=(170, 160, 165, 255),
                                                 extra=loves, sway=math.sin(cyc(fr, n))))

    def music(p, cx, hy, fr, n, t):
        note(p, cx + 28, hy - 10 - (fr % 6))
        note(p, cx - 30, hy - 6 - ((fr + 3) % 6))
        p.arc(cx, hy - 2, 23, 20, 180, 360, fill=(40, 40, 40, 255), width=2.5)
        for sx in (-1, 1):
            p.ellipse(cx + sx * 22, hy + 2, 5, 7, (40, 40, 40, 255))
    clips["cat_music"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "closed", "smile", sway=2 * math.sin(cyc(fr, n)),
                                                 tail=math.sin(cyc(fr, n) * 2), extra=music))
    clips["cat_sad"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "sad", "flat", body=(145, 145, 158, 255),
                                               tail=0.3 * math.sin(cyc(fr, n))))
    clips["cat_sits"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "open", "smile", tail=math.sin(cyc(fr, n))))

    def sleeps(p, cx, hy, fr, n, t):
        zzz(p, cx + 22, hy - 14, fr / n)
    clips["cat_sleeps"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "closed", "o", lift=-3 - math.sin(cyc(fr, n)),
                                                  extra=sleeps))

    def vomits(p, cx, hy, fr, n, t):
        if (fr // 4) % 2:
            p.poly([(cx - 4, hy + 13), (cx + 4, hy + 13), (cx + 9, hy + 40), (cx - 9, hy + 40)], (150, 200, 80, 230))
    clips["cat_vomits"] = (16, lambda fr, n: cat(fr, n, cyc(fr, n), "spiral", "o", body=(150, 175, 140, 255),
                                                  sway=3 * math.sin(cyc(fr, n)), extra=vomits))

    def wonders(fr, n):
        # 1-50: looks up; 51-88: one turn of the head that the jump repeats; then back.
        f = fr + 1
        if f < 51:
            turn = 0
            lift = 4 * f / 50
        elif f <= 88:
            turn = math.sin((f - 51) / 37 * 2 * math.pi)
            lift = 4
        else:
            turn = 0
            lift = 4 * (1 - (f - 89) / 11)
        t = turn * 2

        def extra(p, cx, hy, fr, n, t):
            p.circle(cx + 26 + turn * 4, hy - 26, 6, None, INK, 1.6)
            p.line([(cx + 26 + turn * 4, hy - 20), (cx + 26 + turn * 4, hy - 16)], width=1.6)
            p.circle(cx + 26 + turn * 4, hy - 12, 1.2, INK)
        return cat(fr, n, t, "open", "o", lift=lift, sway=turn * 3, extra=extra)
    clips["cat_wonders"] = (100, wonders)
    return clips


def pillow():
    p = Pen(100, 40)
    p.ellipse(50, 22, 44, 14, (120, 70, 160, 255), INK, 1.4)
    p.ellipse(50, 18, 38, 9, (160, 110, 200, 255))
    for sx in (-1, 1):
        p.circle(50 + sx * 42, 22, 4, (240, 200, 60, 255), INK, 1)
    return p.done()


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    manifest = {}
    clips = dict(pet_clips())
    clips.update(cat_clips())
    for name, (n, draw) in sorted(clips.items()):
        strip = Image.new("RGBA", (W * n, H), (0, 0, 0, 0))
        for fr in range(n):
            strip.paste(draw(fr, n), (fr * W, 0))
        strip.save(OUT / (name + ".png"), optimize=True)
        manifest[name] = {"w": W, "h": H, "frames": n, "ms": MS}
    pillow().save(OUT / "pillow.png", optimize=True)
    manifest["pillow"] = {"w": 100, "h": 40, "frames": 1, "ms": 0}
    (OUT / "manifest.json").write_text(json.dumps(manifest, indent=1, sort_keys=True) + "\n")


if __name__ == "__main__":
    main()
