#!/usr/bin/python3
"""Draws the chat's pictures: the 56 smile clips, the 118 sticker pictures (63 clips, among them
the six punishment clips, and 55 still pictures). Needs python3-pil.

    /usr/bin/python3 assets/tools/make_chat_pictures.py

Writes assets/pictures/chat/<name>.png and assets/pictures/chat/manifest.json. A picture is a
strip of frames side by side (a still picture is a strip of one); the manifest records each
picture's natural width and height, its frame count and the milliseconds a frame shows.
Everything is drawn at four times the size and scaled down, so edges are smooth.
"""
import json
import math
import pathlib
import sys

from PIL import Image

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import picturepen  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "chat"
FRAMES = 8
FRAME_MS = 110

INK = (70, 44, 20, 255)
WHITE = (255, 255, 255, 255)
PINK = (244, 143, 177, 255)
RED = (229, 57, 53, 255)
HEART = (236, 64, 122, 255)
GOLD = (255, 193, 7, 255)
BLUE = (66, 165, 245, 255)
GREEN = (76, 175, 80, 255)
BROWN = (141, 94, 57, 255)
GREY = (120, 120, 120, 255)
BLACK = (34, 34, 40, 255)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(4))


class Pen(picturepen.Pen):
    ink = INK


# --- small shapes shared by smiles and stickers -------------------------------------------

def heart(p, cx, cy, r, fill=HEART):
    p.circle(cx - r * 0.5, cy - r * 0.2, r * 0.55, fill)
    p.circle(cx + r * 0.5, cy - r * 0.2, r * 0.55, fill)
    p.poly([(cx - r * 1.02, cy - r * 0.05), (cx + r * 1.02, cy - r * 0.05), (cx, cy + r * 1.05)], fill)


def star(p, cx, cy, r, fill=GOLD, n=5, inner=0.45, rot=-90):
    pts = []
    for i in range(n * 2):
        a = math.radians(rot + i * 180 / n)
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    p.poly(pts, fill)


def note(p, x, y, s, fill=INK):
    p.ellipse(x, y, s * 0.45, s * 0.33, fill)
    p.line([(x + s * 0.4, y), (x + s * 0.4, y - s * 1.4)], fill, s * 0.18)
    p.line([(x + s * 0.4, y - s * 1.4), (x + s * 0.95, y - s * 1.1)], fill, s * 0.18)


def drop(p, x, y, s, fill=BLUE):
    p.poly([(x, y - s), (x - s * 0.6, y + s * 0.2), (x + s * 0.6, y + s * 0.2)], fill)
    p.circle(x, y + s * 0.25, s * 0.6, fill)


def rose(p, x, y, s):
    p.line([(x, y), (x - s * 0.2, y + s * 2.2)], GREEN, s * 0.22)
    p.ellipse(x - s * 0.45, y + s * 1.2, s * 0.35, s * 0.18, GREEN)
    p.circle(x, y, s * 0.6, RED)
    p.arc(x, y, s * 0.35, s * 0.35, 200, 520, (160, 20, 30, 255), s * 0.12)


def zzz(p, x, y, s, t):
    for i in range(3):
        k = (t + i / 3) % 1
        zx, zy, zs = x + k * s * 1.2, y - k * s * 2.2, s * (0.45 + 0.35 * k)
        a = int(255 * (1 - k * 0.7))
        c = (60, 90, 170, a)
        p.line([(zx, zy), (zx + zs, zy), (zx, zy + zs), (zx + zs, zy + zs)], c, s * 0.14)


# --- smiles ----------------------------------------------------------------------------------

FACE = (255, 210, 60, 255)
FACE_EDGE = (206, 140, 0, 255)


def face(p, cx, cy, r, colour=FACE):
    p.circle(cx, cy, r, mix(colour, (190, 120, 0, 255), 0.25))
    p.circle(cx - r * 0.06, cy - r * 0.06, r * 0.94, colour)
    p.ellipse(cx - r * 0.3, cy - r * 0.45, r * 0.35, r * 0.2, mix(colour, WHITE, 0.55))
    p.circle(cx, cy, r, None, FACE_EDGE, r * 0.08)


def eyes(p, cx, cy, r, kind, t):
    ex, ey, er = r * 0.36, cy - r * 0.18, r * 0.13
    blink = kind == "dot" and (t % 1) > 0.86
    for side in (-1, 1):
        x = cx + side * ex
        if kind in ("dot", "sad", "angry", "roll", "wide", "worried") and not blink:
            big = er * (1.55 if kind in ("wide",) else 1.0)
            if kind == "wide":
                p.circle(x, ey, big, WHITE, INK, r * 0.05)
                p.circle(x, ey + er * 0.2, er * 0.7, INK)
            elif kind == "roll":
                p.circle(x, ey, er * 1.4, WHITE, INK, r * 0.05)
                p.circle(x, ey - er * 0.7, er * 0.6, INK)
            else:
                p.ellipse(x, ey, er, er * 1.35, INK)
                p.circle(x - er * 0.3, ey - er * 0.45, er * 0.35, WHITE)
            if kind == "angry":
                p.line([(x - side * er * 2.2, ey - er * 3.0), (x + side * er * 1.4, ey - er * 1.6)], INK, r * 0.09)
            if kind in ("sad", "worried"):
                p.line([(x - side * er * 2.0, ey - er * 1.7), (x + side * er * 1.4, ey - er * 2.8)], INK, r * 0.08)
        elif kind in ("happy",):
            p.arc(x, ey + er, er * 1.5, er * 1.3, 200, 340, INK, r * 0.09)
        elif kind in ("closed",) or blink:
            p.arc(x, ey - er * 0.6, er * 1.5, er * 1.2, 20, 160, INK, r * 0.09)
        elif kind == "wink":
            if side < 0 and (t % 1) < 0.5:
                p.arc(x, ey - er * 0.6, er * 1.5, er * 1.2, 20, 160, INK, r * 0.09)
            else:
                p.ellipse(x, ey, er, er * 1.35, INK)
        elif kind == "heart":
            heart(p, x, ey, er * (1.6 + 0.35 * math.sin(t * 2 * math.pi)), HEART)
        elif kind == "x":
            d = er * 1.1
            p.line([(x - d, ey - d), (x + d, ey + d)], INK, r * 0.09)
            p.line([(x - d, ey + d), (x + d, ey - d)], INK, r * 0.09)
        elif kind == "star":
            star(p, x, ey, er * 1.9, GOLD)
    if kind == "glasses":
        for side in (-1, 1):
            p.rect(cx + side * ex - er * 2.0, ey - er * 1.3, cx + side * ex + er * 2.0, ey + er * 1.4, BLACK,
                   radius=er * 0.8)
        p.line([(cx - ex + er * 2, ey - er * 0.5), (cx + ex - er * 2, ey - er * 0.5)], BLACK, r * 0.08)
        p.line([(cx - ex - er * 1.2, ey - er * 0.6), (cx - ex - er * 0.6, ey)], (255, 255, 255, 160), r * 0.05)


def mouth(p, cx, cy, r, kind, t):
    my = cy + r * 0.32
    w = r * 0.5
    if kind == "smile":
        p.arc(cx, my - r * 0.12, w, r * 0.3, 20, 160, INK, r * 0.09)
    elif kind == "grin":
        p.chord(cx, my - r * 0.12, w, r * 0.32, 0, 180, INK)
        p.chord(cx, my - r * 0.1, w * 0.82, r * 0.14, 0, 180, WHITE)
    elif kind == "laugh":
        o = 0.06 * math.sin(t * 4 * math.pi)
        p.chord(cx, my - r * 0.2, w * 1.05, r * (0.45 + o), 0, 180, (120, 30, 20, 255))
        p.chord(cx, my - r * 0.18, w * 0.9, r * 0.14, 0, 180, WHITE)
        p.ellipse(cx, my + r * 0.14, w * 0.45, r * 0.1, (240, 100, 110, 255))
    elif kind == "sad":
        p.arc(cx, my + r * 0.12, w * 0.8, r * 0.22, 200, 340, INK, r * 0.09)
    elif kind == "flat":
        p.line([(cx - w * 0.6, my), (cx + w * 0.6, my)], INK, r * 0.09)
    elif kind == "o":
        s = 1 + 0.15 * math.sin(t * 2 * math.pi)
        p.ellipse(cx, my, r * 0.16 * s, r * 0.2 * s, (110, 30, 20, 255))
    elif kind == "tongue":
        p.arc(cx, my - r * 0.1, w, r * 0.26, 20, 160, INK, r * 0.09)
        p.chord(cx + r * 0.08, my + r * 0.1, r * 0.18, r * 0.2 + r * 0.05 * math.sin(t * 2 * math.pi), 0, 180,
                (240, 90, 110, 255))
    elif kind == "kiss":
        p.circle(cx + r * 0.05, my, r * 0.11, (220, 40, 80, 255))
        p.circle(cx + r * 0.05, my + r * 0.13, r * 0.1, (220, 40, 80, 255))
    elif kind == "smirk":
        p.line([(cx - w * 0.5, my + r * 0.04), (cx + w * 0.2, my + r * 0.02), (cx + w * 0.6, my - r * 0.12)], INK,
               r * 0.09)
    elif kind == "wavy":
        pts = [(cx - w * 0.7 + i * w * 0.35, my + (r * 0.06 if i % 2 else -r * 0.06)) for i in range(5)]
        p.line(pts, INK, r * 0.08)
    elif kind == "teeth":
        p.rect(cx - w * 0.7, my - r * 0.12, cx + w * 0.7, my + r * 0.12, WHITE, INK, r * 0.06, radius=r * 0.05)
        for i in range(1, 4):
            x = cx - w * 0.7 + i * w * 0.35
            p.line([(x, my - r * 0.12), (x, my + r * 0.12)], INK, r * 0.04)
        p.line([(cx - w * 0.7, my), (cx + w * 0.7, my)], INK, r * 0.04)
    elif kind == "nyam":
        p.chord(cx, my - r * 0.1, w * 0.7, r * (0.2 + 0.12 * abs(math.sin(t * 2 * math.pi))), 0, 180, (120, 30, 20, 255))


def hand(p, x, y, s, colour=FACE, angle=0.0):
    p.circle(x, y, s, colour, FACE_EDGE, s * 0.18)
    for i in range(3):
        a = math.radians(angle - 60 + i * 40)
        p.line([(x + math.cos(a) * s * 0.6, y + math.sin(a) * s * 0.6),
                (x + math.cos(a) * s * 1.2, y + math.sin(a) * s * 1.2)], FACE_EDGE, s * 0.3)


# name: size, eyes, mouth, extras, animation, face colour
SMILES = {
    "acute": ((26, 26), "angry", "smirk", ["brow"], "tilt"),
    "aggressive": ((28, 26), "angry", "teeth", ["red"], "shake"),
    "air_kiss": ((34, 26), "wink", "kiss", ["kiss_heart"], "nod"),
    "bad": ((26, 26), "x", "wavy", ["green"], "shake"),
    "blum1": ((28, 26), "happy", "tongue", [], "shake"),
    "blush": ((26, 26), "happy", "smile", ["blush"], "nod"),
    "bomb": ((36, 28), "wide", "o", ["bomb"], "shake"),
    "bye2": ((34, 26), "happy", "smile", ["wave"], "wave"),
    "clapping": ((36, 28), "happy", "grin", ["clap"], "clap"),
    "congratulate": ((32, 30), "happy", "grin", ["party_hat", "confetti"], "bounce"),
    "cray": ((26, 26), "closed", "sad", ["tears"], "nod"),
    "dance": ((28, 30), "happy", "grin", ["notes"], "sway"),
    "diablo": ((28, 28), "angry", "smirk", ["horns", "red"], "tilt"),
    "drinks": ((36, 28), "happy", "grin", ["glass"], "bounce"),
    "flag_of_truce": ((34, 30), "sad", "flat", ["white_flag"], "wave"),
    "fool": ((32, 26), "roll", "tongue", ["finger_temple"], "shake"),
    "girl_angel": ((28, 30), "happy", "smile", ["halo", "bow"], "float"),
    "girl_cray": ((28, 28), "closed", "sad", ["tears", "bow"], "nod"),
    "girl_feminist": ((32, 28), "angry", "flat", ["fist", "bow"], "bounce"),
    "girl_haha": ((28, 28), "happy", "laugh", ["bow"], "bounce"),
    "girl_in_love": ((28, 28), "heart", "smile", ["bow"], "pulse"),
    "give_heart": ((36, 26), "happy", "smile", ["give_heart"], "nod"),
    "give_rose": ((38, 28), "happy", "smile", ["rose"], "nod"),
    "good": ((34, 26), "happy", "grin", ["thumb_up"], "nod"),
    "help": ((30, 30), "wide", "o", ["lifebuoy"], "shake"),
    "hi": ((34, 26), "dot", "grin", ["wave"], "wave"),
    "hmm": ((28, 26), "worried", "smirk", ["chin"], "tilt"),
    "i_am_so_happy": ((30, 30), "happy", "laugh", ["sparkle"], "bounce"),
    "kiss": ((26, 26), "closed", "kiss", ["blush"], "pulse"),
    "kiss3": ((30, 26), "closed", "kiss", ["kiss_heart", "blush"], "pulse"),
    "mad": ((28, 28), "angry", "teeth", ["red", "steam"], "shake"),
    "man_in_love": ((28, 28), "heart", "grin", ["heart_float"], "pulse"),
    "mocking": ((32, 26), "wink", "tongue", ["nose_hand"], "shake"),
    "morning1": ((34, 28), "closed", "flat", ["cup"], "nod"),
    "music": ((30, 30), "closed", "smile", ["headphones", "notes"], "sway"),
    "nea": ((26, 26), "dot", "flat", [], "no"),
    "negative": ((34, 26), "sad", "sad", ["thumb_down"], "nod"),
    "new_russian": ((30, 28), "glasses", "smirk", ["chain"], "sway"),
    "nyam2": ((30, 26), "happy", "nyam", ["spoon"], "nod"),
    "ok": ((34, 26), "wink", "smile", ["ok_hand"], "nod"),
    "pardon": ((36, 26), "sad", "flat", ["shrug"], "shrug"),
    "playboy": ((28, 26), "glasses", "smile", ["shine"], "tilt"),
    "pleasantry": ((30, 26), "happy", "smile", ["blush", "heart_small"], "sway"),
    "praising": ((36, 30), "happy", "grin", ["hands_up"], "bounce"),
    "rofl": ((28, 28), "closed", "laugh", ["tears_joy"], "spin"),
    "sad": ((26, 26), "sad", "sad", [], "nod"),
    "scare": ((28, 28), "wide", "o", ["blue", "sweat"], "shake"),
    "secret": ((30, 26), "wink", "flat", ["finger_lips"], "nod"),
    "shok": ((26, 28), "wide", "o", [], "pulse"),
    "smile": ((24, 24), "dot", "smile", [], "nod"),
    "sorry": ((26, 26), "sad", "wavy", ["sweat"], "nod"),
    "timeout": ((34, 26), "dot", "flat", ["time_t"], "nod"),
    "unknown": ((32, 28), "roll", "flat", ["question"], "tilt"),
    "wink": ((24, 24), "wink", "smile", [], "nod"),
    "yahoo": ((30, 30), "happy", "laugh", ["fists_up"], "jump"),
    "yes": ((26, 26), "happy", "grin", [], "yes"),
}


def smile_frame(name, t):
    (w, h), ek, mk, extras, anim = SMILES[name]
    r = min(h, 26) * 0.42
    colour = FACE
    if "red" in extras:
        colour = (255, 120, 70, 255)
    if "green" in extras:
        colour = (190, 220, 90, 255)
    if "blue" in extras:
        colour = (190, 220, 255, 255)
    s2 = math.sin(t * 2 * math.pi)
    head = Pen(w, h)
    cx, cy = w / 2, h / 2 + (1.5 if h > 27 else 0.5)
    if any(e in extras for e in ("wave", "give_heart", "give_rose", "rose", "thumb_up", "thumb_down", "ok_hand",
                                 "white_flag", "glass", "cup", "bomb", "kiss_heart", "time_t", "finger_temple",
                                 "nose_hand", "spoon", "question")):
        cx = r + 2
    f = Pen(w, h)
    face(f, cx, cy, r, colour)
    if "blush" in extras:
        for side in (-1, 1):
            f.ellipse(cx + side * r * 0.55, cy + r * 0.18, r * 0.18, r * 0.1, (250, 120, 120, 150))
    eyes(f, cx, cy, r, ek, t)
    mouth(f, cx, cy, r, mk, t)
    if "horns" in extras:
        for side in (-1, 1):
            f.poly([(cx + side * r * 0.45, cy - r * 0.75), (cx + side * r * 0.85, cy - r * 1.25),
                    (cx + side * r * 0.8, cy - r * 0.55)], (180, 20, 20, 255))
    if "halo" in extras:
        f.ellipse(cx, cy - r * 1.05 - 0.8 * s2, r * 0.6, r * 0.16, None, GOLD, r * 0.12)
    if "bow" in extras:
        bx, by = cx + r * 0.55, cy - r * 0.8
        f.poly([(bx, by), (bx - r * 0.45, by - r * 0.3), (bx - r * 0.45, by + r * 0.3)], HEART)
        f.poly([(bx, by), (bx + r * 0.45, by - r * 0.3), (bx + r * 0.45, by + r * 0.3)], HEART)
        f.circle(bx, by, r * 0.14, (200, 30, 90, 255))
    if "party_hat" in extras:
        f.poly([(cx - r * 0.5, cy - r * 0.8), (cx + r * 0.5, cy - r * 0.8), (cx + r * 0.1, cy - r * 1.7)], BLUE)
        f.circle(cx + r * 0.1, cy - r * 1.7, r * 0.16, GOLD)
    if "headphones" in extras:
        f.arc(cx, cy, r * 1.05, r * 1.05, 190, 350, GREY, r * 0.14)
        for side in (-1, 1):
            f.ellipse(cx + side * r * 0.98, cy, r * 0.2, r * 0.32, BLACK)
    if "chain" in extras:
        f.arc(cx, cy + r * 0.55, r * 0.55, r * 0.45, 10, 170, GOLD, r * 0.14)
    if "tears" in extras:
        for side in (-1, 1):
            k = (t + (0.5 if side > 0 else 0)) % 1
            drop(f, cx + side * r * 0.42, cy + r * (0.05 + 0.7 * k), r * 0.13)
    if "tears_joy" in extras:
        for side in (-1, 1):
            drop(f, cx + side * r * 0.78, cy - r * 0.05, r * 0.14)
    if "sweat" in extras:
        drop(f, cx + r * 0.75, cy - r * 0.5 + r * 0.2 * ((t * 2) % 1), r * 0.14, (120, 190, 250, 255))
    if "steam" in extras:
        for side in (-1, 1):
            k = (t + (0.5 if side > 0 else 0)) % 1
            f.circle(cx + side * r * 0.9, cy - r * (0.9 + k * 0.5), r * (0.12 + 0.1 * k), (220, 220, 220, int(220 * (1 - k))))
    if "finger_lips" in extras:
        f.line([(cx + r * 0.05, cy + r * 0.7), (cx + r * 0.05, cy + r * 0.1)], FACE_EDGE, r * 0.16)
    if "chin" in extras:
        hand(f, cx + r * 0.35, cy + r * 0.85, r * 0.22)
    if "shine" in extras and (t % 1) < 0.4:
        star(f, cx - r * 0.3, cy - r * 0.3, r * 0.3, WHITE, 4, 0.3)

    # head movement
    angle, dx, dy, sc = 0.0, 0.0, 0.0, 1.0
    if anim == "nod":
        dy = 0.8 * s2
    elif anim == "bounce":
        dy = -abs(math.sin(t * 2 * math.pi)) * 2.0 + 1
    elif anim == "jump":
        dy = -abs(math.sin(t * 2 * math.pi)) * 3.0 + 1.5
    elif anim == "shake":
        dx = 0.9 * math.sin(t * 6 * math.pi)
    elif anim == "no":
        dx = 1.6 * math.sin(t * 4 * math.pi)
    elif anim == "yes":
        dy = 1.4 * math.sin(t * 4 * math.pi)
    elif anim == "tilt":
        angle = 10 * s2
    elif anim == "sway":
        angle = 12 * s2
        dx = 0.8 * s2
    elif anim == "spin":
        angle = -360 * t
    elif anim == "pulse":
        sc = 1 + 0.06 * s2
    elif anim == "float":
        dy = 1.0 * s2
    elif anim == "shrug":
        dy = 0.8 * abs(s2)
    head.paste(f, dx, dy, angle, sc)

    # hands and things held beside the face
    hx = cx + r + 3
    hy = cy + r * 0.2
    if "wave" in extras:
        a = 25 * math.sin(t * 4 * math.pi)
        hand(head, hx + 1, cy - r * 0.25, r * 0.32, FACE, -90 + a)
    if "clap" in extras:
        k = abs(math.sin(t * 4 * math.pi))
        hand(head, w / 2 - r * (0.9 + 0.5 * k), cy + r * 0.75, r * 0.3)
        hand(head, w / 2 + r * (0.9 + 0.5 * k), cy + r * 0.75, r * 0.3)
    if "fists_up" in extras or "hands_up" in extras:
        lift = 1.5 * abs(s2)
        for side in (-1, 1):
            hand(head, cx + side * (r + 2.5), cy - r * 0.6 - lift, r * 0.3)
    if "fist" in extras:
        hand(head, cx + r + 3, cy - r * 0.5 - 1.5 * abs(s2), r * 0.33, FACE, -90)
    if "shrug" in extras:
        for side in (-1, 1):
            hand(head, cx + side * (r + 3), cy + r * 0.1 - 1.2 * abs(s2), r * 0.28, FACE, -90 - side * 40)
    if "thumb_up" in extras or "thumb_down" in extras:
        up = "thumb_up" in extras
        bx, by = hx + 2, hy + (0.8 * s2)
        head.rect(bx - 3, by - 2, bx + 3, by + 4, FACE, FACE_EDGE, 0.6, radius=1.5)
        if up:
            head.rect(bx - 1.2, by - 7, bx + 1.2, by - 1, FACE, FACE_EDGE, 0.6, radius=1)
        else:
            head.rect(bx - 1.2, by + 3, bx + 1.2, by + 9, FACE, FACE_EDGE, 0.6, radius=1)
    if "ok_hand" in extras:
        head.circle(hx + 2, hy - 1, 3, None, FACE_EDGE, 1.0)
        for i in range(3):
            head.line([(hx + 3.5 + i * 1.4, hy - 2), (hx + 4 + i * 1.6, hy - 7 + i * 0.5)], FACE_EDGE, 1.0)
    if "give_heart" in extras or "kiss_heart" in extras or "heart_small" in extras:
        k = (t % 1)
        hs = 4.0 if "give_heart" in extras else 3.0
        heart(head, hx + 2 + k * 2, hy - 2 - k * 4, hs * (0.8 + 0.2 * math.sin(t * 2 * math.pi)))
    if "heart_float" in extras:
        k = t % 1
        heart(head, cx + r * 0.9, cy - r * 0.6 - k * 4, 2.5 * (1 - k * 0.3), rgba(HEART, int(255 * (1 - k * 0.6))))
    if "rose" in extras or "give_rose" in extras:
        rose(head, hx + 3, hy - 5 + 0.6 * s2, 3.2)
    if "white_flag" in extras:
        head.line([(hx, hy + 6), (hx + 1, hy - 12)], BROWN, 1.2)
        wv = 1.5 * math.sin(t * 4 * math.pi)
        head.poly([(hx + 1, hy - 12), (hx + 10, hy - 11 + wv), (hx + 9, hy - 5 + wv), (hx + 1, hy - 6)],
                  (246, 246, 246, 255), (130, 130, 130, 255), 0.9)
    if "glass" in extras:
        gx, gy = hx + 3, hy - 2 + 0.8 * s2
        head.poly([(gx - 4, gy - 5), (gx + 4, gy - 5), (gx, gy + 1)], (250, 250, 255, 200), GREY, 0.5)
        head.poly([(gx - 2.8, gy - 3.6), (gx + 2.8, gy - 3.6), (gx, gy)], (230, 60, 90, 230))
        head.line([(gx, gy + 1), (gx, gy + 6)], GREY, 0.8)
        head.line([(gx - 2.5, gy + 6), (gx + 2.5, gy + 6)], GREY, 0.8)
    if "cup" in extras:
        gx, gy = hx + 3, hy + 1
        head.rect(gx - 4, gy - 4, gx + 3, gy + 4, WHITE, GREY, 0.6, radius=1)
        head.arc(gx + 3.5, gy, 2.2, 2.2, 270, 90, GREY, 0.8)
        k = t % 1
        head.arc(gx - 0.5, gy - 6 - k * 3, 1.2, 2, 90, 270, (180, 180, 180, int(255 * (1 - k))), 0.6)
    if "bomb" in extras:
        gx, gy = hx + 4, hy
        head.circle(gx, gy, 5, BLACK)
        head.circle(gx - 1.5, gy - 1.5, 1.3, (110, 110, 120, 255))
        head.line([(gx + 3, gy - 4), (gx + 5, gy - 7)], BROWN, 0.9)
        if (t * 4) % 1 < 0.6:
            star(head, gx + 5.5, gy - 8, 2.4, (255, 150, 0, 255), 6, 0.4)
    if "time_t" in extras:
        gx, gy = hx + 3, hy - 1
        head.rect(gx - 5, gy - 6, gx + 5, gy - 3.8, (90, 90, 200, 255), radius=0.8)
        head.rect(gx - 1.1, gy - 4, gx + 1.1, gy + 6, (90, 90, 200, 255), radius=0.8)
    if "finger_temple" in extras:
        hand(head, cx + r + 1, cy - r * 0.35, r * 0.26, FACE, 180 + 30 * s2)
    if "nose_hand" in extras:
        hand(head, cx + r + 2.5, cy - r * 0.05, r * 0.28, FACE, 90 * s2)
    if "spoon" in extras:
        head.line([(hx + 6, hy + 6), (hx + 1, hy - 1 + s2)], GREY, 1.2)
        head.ellipse(hx + 0.5, hy - 2 + s2, 1.8, 1.2, GREY)
    if "question" in extras:
        gx, gy = hx + 2, hy - 4 - abs(s2)
        head.arc(gx, gy - 3, 3, 3, 180, 420, (70, 110, 220, 255), 1.4)
        head.line([(gx + 0.8, gy + 0.4), (gx, gy + 2.5)], (70, 110, 220, 255), 1.4)
        head.circle(gx, gy + 5, 0.9, (70, 110, 220, 255))
    if "lifebuoy" in extras:
        gx, gy = w / 2, h - 4.5
        head.ellipse(gx, gy, r * 1.1, 3.2, None, RED, 2.2)
        for a in (0, 90, 180, 270):
            x0 = gx + math.cos(math.radians(a + 45)) * r * 1.1
            y0 = gy + math.sin(math.radians(a + 45)) * 3.2
            head.circle(x0, y0, 1.2, WHITE)
    if "notes" in extras:
        k = t % 1
        note(head, w - 4, h * 0.55 - k * 5, 2.2, rgba(INK, int(255 * (1 - k * 0.6))))
        note(head, 3.5, h * 0.4 - ((k + 0.5) % 1) * 5, 1.8, rgba(INK, 200))
    if "confetti" in extras:
        for i, c in enumerate([RED, BLUE, GREEN, GOLD, HEART]):
            k = (t + i / 5) % 1
            x = 3 + i * (w - 6) / 4
            head.rect(x, 2 + k * (h - 6), x + 1.6, 3.2 + k * (h - 6), c)
    if "sparkle" in extras:
        for i, (x, y) in enumerate([(3, 5), (w - 3, 6), (w - 5, h - 5), (4, h - 6)]):
            if ((t * 2 + i / 4) % 1) < 0.5:
                star(head, x, y, 2.3, GOLD, 4, 0.35)
    return head.done()


# --- stickers ----------------------------------------------------------------------------------

FURS = {
    "grey": ((150, 150, 160, 255), (225, 225, 230, 255)),
    "ginger": ((236, 145, 60, 255), (255, 226, 190, 255)),
    "white": ((245, 245, 245, 255), (255, 255, 255, 255)),
    "black": ((48, 48, 56, 255), (90, 90, 100, 255)),
    "brown": ((140, 95, 60, 255), (215, 180, 140, 255)),
    "pink": ((248, 170, 200, 255), (255, 225, 235, 255)),
    "cream": ((236, 214, 170, 255), (252, 242, 222, 255)),
    "blue": ((120, 150, 200, 255), (210, 222, 245, 255)),
}


def cat(p, cx, cy, s, fur="grey", eyes_kind="open", mouth_kind="w", tail=0.0, paw=0.0, tilt=0.0, body=True,
        flip=False):
    """A sitting cat. (cx, cy): the centre of the head; s: the head's radius."""
    main, light = FURS[fur]
    edge = mix(main, BLACK, 0.45)
    layer = Pen(p.w, p.h)
    q = layer
    d = -1 if flip else 1
    if body:
        # tail
        pts = []
        for i in range(9):
            k = i / 8
            a = math.radians(-20 + 110 * k + tail * 30 * k)
            pts.append((cx - d * s * (0.9 + 0.9 * math.cos(a)), cy + s * (2.2 - 1.4 * math.sin(a))))
        q.line(pts, edge, s * 0.42)
        q.line(pts, main, s * 0.3)
        q.ellipse(cx, cy + s * 1.55, s * 0.95, s * 0.95, main, edge, s * 0.07)
        q.ellipse(cx, cy + s * 1.7, s * 0.55, s * 0.7, light)
        for side in (-1, 1):
            lift = paw if side == d else 0.0
            q.ellipse(cx + side * s * 0.42, cy + s * (2.4 - lift * 1.2), s * 0.28, s * 0.2, light, edge, s * 0.06)
    # ears
    for side in (-1, 1):
        q.poly([(cx + side * s * 0.25, cy - s * 0.8), (cx + side * s * 0.95, cy - s * 1.15),
                (cx + side * s * 0.85, cy - s * 0.25)], main, edge, s * 0.07)
        q.poly([(cx + side * s * 0.4, cy - s * 0.72), (cx + side * s * 0.82, cy - s * 0.95),
                (cx + side * s * 0.76, cy - s * 0.45)], PINK)
    q.ellipse(cx, cy, s * 1.0, s * 0.88, main, edge, s * 0.07)
    q.ellipse(cx, cy + s * 0.35, s * 0.55, s * 0.38, light)
    ex, ey, er = s * 0.38, cy - s * 0.08, s * 0.2
    eye_col = (110, 180, 80, 255) if fur != "black" else (250, 210, 60, 255)
    for side in (-1, 1):
        x = cx + side * ex
        if eyes_kind == "open":
            q.ellipse(x, ey, er, er * 1.2, eye_col)
            q.ellipse(x, ey, er * 0.4, er * 1.05, BLACK)
            q.circle(x - er * 0.3, ey - er * 0.45, er * 0.25, WHITE)
        elif eyes_kind == "closed":
            q.arc(x, ey - er * 0.5, er * 1.1, er * 0.9, 20, 160, BLACK, s * 0.09)
        elif eyes_kind == "happy":
            q.arc(x, ey + er * 0.6, er * 1.1, er * 0.9, 200, 340, BLACK, s * 0.09)
        elif eyes_kind == "heart":
            heart(q, x, ey, er * 1.2)
        elif eyes_kind == "wide":
            q.circle(x, ey, er * 1.3, WHITE, BLACK, s * 0.05)
            q.circle(x, ey, er * 0.6, BLACK)
        elif eyes_kind == "sad":
            q.ellipse(x, ey, er, er * 1.2, eye_col)
            q.ellipse(x, ey + er * 0.2, er * 0.45, er * 0.8, BLACK)
            q.line([(x - side * er * 1.4, ey - er * 1.2), (x + side * er * 1.0, ey - er * 2.0)], BLACK, s * 0.07)
        elif eyes_kind == "angry":
            q.ellipse(x, ey, er, er * 1.0, eye_col)
            q.ellipse(x, ey, er * 0.4, er * 0.9, BLACK)
            q.line([(x - side * er * 1.5, ey - er * 1.9), (x + side * er * 1.0, ey - er * 1.0)], BLACK, s * 0.08)
        elif eyes_kind == "glasses":
            q.rect(x - er * 1.6, ey - er * 1.0, x + er * 1.6, ey + er * 1.1, BLACK, radius=er * 0.6)
    if eyes_kind == "glasses":
        q.line([(cx - ex + er * 1.5, ey - er * 0.3), (cx + ex - er * 1.5, ey - er * 0.3)], BLACK, s * 0.07)
    q.poly([(cx - s * 0.1, cy + s * 0.2), (cx + s * 0.1, cy + s * 0.2), (cx, cy + s * 0.32)], (230, 110, 140, 255))
    if mouth_kind == "w":
        q.arc(cx - s * 0.11, cy + s * 0.36, s * 0.11, s * 0.1, 0, 180, BLACK, s * 0.05)
        q.arc(cx + s * 0.11, cy + s * 0.36, s * 0.11, s * 0.1, 0, 180, BLACK, s * 0.05)
    elif mouth_kind == "open":
        q.chord(cx, cy + s * 0.38, s * 0.22, s * 0.2, 0, 180, (150, 40, 50, 255))
    elif mouth_kind == "sad":
        q.arc(cx, cy + s * 0.55, s * 0.16, s * 0.12, 200, 340, BLACK, s * 0.05)
    elif mouth_kind == "kiss":
        q.circle(cx, cy + s * 0.44, s * 0.08, (220, 40, 80, 255))
    for side in (-1, 1):
        for k in (-1, 1):
            q.line([(cx + side * s * 0.45, cy + s * 0.3 + k * s * 0.05),
                    (cx + side * s * 1.15, cy + s * 0.25 + k * s * 0.16)], mix(edge, WHITE, 0.3), s * 0.03)
    p.paste(layer, 0, 0, tilt)


def crown(p, cx, cy, s, colour=GOLD):
    p.poly([(cx - s, cy + s * 0.5), (cx - s, cy - s * 0.3), (cx - s * 0.5, cy + s * 0.1), (cx, cy - s * 0.6),
            (cx + s * 0.5, cy + s * 0.1), (cx + s, cy - s * 0.3), (cx + s, cy + s * 0.5)], colour,
           mix(colour, BLACK, 0.4), s * 0.08)
    for x in (-0.5, 0, 0.5):
        p.circle(cx + x * s, cy + s * 0.25, s * 0.12, RED)


def santa_hat(p, cx, cy, s, t=0.0):
    p.poly([(cx - s, cy), (cx + s, cy), (cx + s * 0.9 + s * 0.2 * math.sin(t * 6.28), cy - s * 1.2)], RED)
    p.rect(cx - s * 1.05, cy - s * 0.15, cx + s * 1.05, cy + s * 0.25, WHITE, radius=s * 0.15)
    p.circle(cx + s * 0.9 + s * 0.2 * math.sin(t * 6.28), cy - s * 1.2, s * 0.22, WHITE)


def sparkles(p, t, n=4, colour=GOLD):
    for i in range(n):
        if ((t * 2 + i / n) % 1) < 0.5:
            x = p.w * (0.12 + 0.76 * ((i * 37) % 100) / 100)
            y = p.h * (0.12 + 0.3 * ((i * 53) % 100) / 100)
            star(p, x, y, 3.2, colour, 4, 0.35)


def rising_hearts(p, t, x, y, n=3, size=4.0):
    for i in range(n):
        k = (t + i / n) % 1
        heart(p, x + 6 * math.sin((k + i) * 6.28) , y - k * 26, size * (0.7 + 0.4 * k), rgba(HEART, int(255 * (1 - k))))


def sticker_frame(spec, t):
    w, h = spec["size"]
    p = Pen(w, h)
    fn = spec["draw"]
    fn(p, t, spec)
    return p.done()


def sway(t, a=1.0):
    return math.sin(t * 2 * math.pi) * a


def hop(t, a=1.0):
    return -abs(math.sin(t * 2 * math.pi)) * a


def base_cat(fur="grey", eyes_kind="open", mouth_kind="w", prop=None, motion="sway", hearts=False, extra=None,
             spark=False, hat=None, s=None, flip=False):
    def draw(p, t, spec):
        w, h = p.w, p.h
        ss = s or h * 0.2
        cx, cy = w / 2, h * 0.36
        dx = dy = tilt = paw = tail = 0.0
        if motion == "sway":
            tilt = sway(t, 6)
            tail = sway(t)
        elif motion == "hop":
            dy = hop(t, 4)
            tail = sway(t)
        elif motion == "wave":
            paw = 0.6 + 0.4 * sway(t * 2)
            tail = sway(t)
        elif motion == "shake":
            dx = sway(t * 3, 1.5)
        elif motion == "breathe":
            dy = sway(t, 0.8)
            tail = sway(t, 0.5)
        elif motion == "spin":
            tilt = 360 * t
        ek = eyes_kind
        if ek == "blink":
            ek = "closed" if (t % 1) > 0.8 else "open"
        layer = Pen(w, h)
        if extra:
            extra(layer, t, cx + dx, cy + dy, ss, "back")
        cat(layer, cx + dx, cy + dy, ss, fur, ek, mouth_kind, tail, paw, tilt, flip=flip)
        if hat == "crown":
            crown(layer, cx + dx, cy + dy - ss * 1.05, ss * 0.55)
        elif hat == "santa":
            santa_hat(layer, cx + dx, cy + dy - ss * 0.75, ss * 0.8, t)
        elif hat == "witch":
            layer.poly([(cx + dx - ss * 1.1, cy + dy - ss * 0.75), (cx + dx + ss * 1.1, cy + dy - ss * 0.75),
                        (cx + dx + ss * 0.2, cy + dy - ss * 2.1)], (60, 30, 90, 255))
            layer.rect(cx + dx - ss * 0.5, cy + dy - ss * 1.0, cx + dx + ss * 0.5, cy + dy - ss * 0.8, GOLD)
        if extra:
            extra(layer, t, cx + dx, cy + dy, ss, "front")
        if hearts:
            rising_hearts(layer, t, w * 0.8, h * 0.45)
        if spark:
            sparkles(layer, t)
        p.paste(layer)
    return draw


def two_cats(fur_a, fur_b, hearts=True, kiss=False, extra=None):
    def draw(p, t, spec):
        w, h = p.w, p.h
        ss = h * 0.19
        k = 0.5 + 0.5 * sway(t)
        near = ss * (0.25 * k if kiss else 0)
        cat(p, w * 0.32 + near, h * 0.38, ss, fur_a, "closed" if kiss else "happy", "kiss" if kiss else "w",
            sway(t), 0, 8 * k)
        cat(p, w * 0.68 - near, h * 0.38, ss, fur_b, "closed" if kiss else "open", "kiss" if kiss else "w",
            -sway(t), 0, -8 * k, flip=True)
        if extra:
            extra(p, t, w / 2, h * 0.38, ss, "front")
        if hearts:
            rising_hearts(p, t, w / 2, h * 0.35, 3, 4.5)
    return draw


# props, each drawn at (cx, cy) = the cat's head centre, s = head radius
def prop_popcorn(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.5, cy + s * 1.6
    p.poly([(x - s * 0.6, y - s * 0.6), (x + s * 0.6, y - s * 0.6), (x + s * 0.45, y + s * 0.8),
            (x - s * 0.45, y + s * 0.8)], WHITE, RED, s * 0.06)
    for i in range(3):
        p.line([(x - s * 0.3 + i * s * 0.3, y - s * 0.55), (x - s * 0.25 + i * s * 0.28, y + s * 0.75)], RED, s * 0.12)
    for i in range(5):
        k = (t + i / 5) % 1
        p.circle(x - s * 0.5 + i * s * 0.25, y - s * 0.7 - (k * s * 0.4 if i == int(t * 5) % 5 else 0), s * 0.2,
                 (255, 248, 220, 255), (220, 180, 90, 255), s * 0.04)


def prop_coffee(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.4, cy + s * 1.7
    p.rect(x - s * 0.45, y - s * 0.5, x + s * 0.45, y + s * 0.5, WHITE, GREY, s * 0.06, radius=s * 0.1)
    p.arc(x + s * 0.5, y, s * 0.25, s * 0.25, 270, 90, GREY, s * 0.1)
    for i in range(2):
        k = (t + i / 2) % 1
        p.arc(x - s * 0.1 + i * s * 0.25, y - s * 0.8 - k * s * 0.6, s * 0.12, s * 0.25, 90, 270,
              (180, 180, 180, int(255 * (1 - k))), s * 0.06)


def prop_flag(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.3, cy + s * 2.2
    p.line([(x, y), (x, y - s * 3.0)], BROWN, s * 0.12)
    wv = s * 0.15 * math.sin(t * 4 * math.pi)
    p.poly([(x, y - s * 3.0), (x + s * 1.4, y - s * 2.8 + wv), (x + s * 1.3, y - s * 2.0 + wv), (x, y - s * 2.2)],
           RED)
    star(p, x + s * 0.6, y - s * 2.55 + wv, s * 0.2, GOLD)


def prop_question(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.5, cy - s * 0.9 + hop(t, s * 0.2)
    c = (70, 110, 220, 255)
    p.arc(x, y - s * 0.3, s * 0.35, s * 0.35, 180, 420, c, s * 0.14)
    p.line([(x + s * 0.1, y + s * 0.05), (x, y + s * 0.3)], c, s * 0.14)
    p.circle(x, y + s * 0.55, s * 0.09, c)


def prop_confuse(p, t, cx, cy, s, where):
    if where != "front":
        return
    for i in range(3):
        a = t * 6.28 + i * 2.09
        x, y = cx + math.cos(a) * s * 1.2, cy - s * 1.3 + math.sin(a) * s * 0.3
        star(p, x, y, s * 0.2, GOLD, 5, 0.45)


def prop_yarn(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.4 + sway(t, s * 0.3), cy + s * 2.1
    p.circle(x, y, s * 0.42, (220, 60, 110, 255))
    p.arc(x, y, s * 0.3, s * 0.2, 0, 360, (250, 140, 180, 255), s * 0.05)
    p.line([(x - s * 0.3, y), (x - s * 0.9, y + s * 0.3), (x - s * 1.5, y + s * 0.1)], (220, 60, 110, 255), s * 0.05)


def prop_zzz(p, t, cx, cy, s, where):
    if where == "front":
        zzz(p, cx + s * 0.9, cy - s * 0.6, s * 0.45, t)


def prop_tears(p, t, cx, cy, s, where):
    if where != "front":
        return
    for side in (-1, 1):
        k = (t + (0.5 if side > 0 else 0)) % 1
        drop(p, cx + side * s * 0.45, cy + s * (0.2 + k * 0.8), s * 0.14)


def prop_spy(p, t, cx, cy, s, where):
    if where != "front":
        return
    p.ellipse(cx, cy - s * 0.75, s * 1.3, s * 0.22, (70, 60, 50, 255))
    p.rect(cx - s * 0.7, cy - s * 1.35, cx + s * 0.7, cy - s * 0.75, (80, 70, 60, 255), radius=s * 0.2)
    p.rect(cx - s * 0.7, cy - s * 0.95, cx + s * 0.7, cy - s * 0.8, BLACK)


def prop_bristle(p, t, cx, cy, s, where):
    if where != "back":
        return
    n = 12
    for i in range(n):
        a = math.radians(190 + i * 160 / (n - 1))
        r0, r1 = s * 1.4, s * (1.95 + 0.15 * math.sin(t * 12.56 + i))
        p.line([(cx + math.cos(a) * r0, cy + s * 1.5 + math.sin(a) * r0 * 0.9),
                (cx + math.cos(a) * r1, cy + s * 1.5 + math.sin(a) * r1 * 0.9)], (110, 110, 120, 255), s * 0.16)


def prop_bath(p, t, cx, cy, s, where):
    if where != "front":
        return
    y = cy + s * 1.25
    p.rect(cx - s * 1.9, y, cx + s * 1.9, y + s * 1.2, WHITE, (150, 170, 190, 255), s * 0.08, radius=s * 0.45)
    for i in range(6):
        k = (t + i / 6) % 1
        x = cx - s * 1.5 + i * s * 0.6
        p.circle(x, y - k * s * 1.4, s * (0.18 + 0.1 * (i % 2)), (200, 230, 255, int(230 * (1 - k))),
                 (150, 200, 240, int(255 * (1 - k))), s * 0.04)


def prop_feminism(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.5, cy + s * 0.4 + hop(t, s * 0.25)
    p.circle(x, y, s * 0.45, None, HEART, s * 0.14)
    p.line([(x, y + s * 0.45), (x, y + s * 1.1)], HEART, s * 0.14)
    p.line([(x - s * 0.3, y + s * 0.8), (x + s * 0.3, y + s * 0.8)], HEART, s * 0.14)


def prop_harmonica(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + sway(t * 2, s * 0.15), cy + s * 0.5
    p.rect(x - s * 0.7, y - s * 0.14, x + s * 0.7, y + s * 0.14, (200, 200, 210, 255), GREY, s * 0.04, radius=s * 0.04)
    for i in range(6):
        p.rect(x - s * 0.6 + i * s * 0.22, y - s * 0.06, x - s * 0.5 + i * s * 0.22, y + s * 0.06, BLACK)
    note(p, cx + s * 1.6, cy - s * 0.4 - (t % 1) * s * 0.8, s * 0.28)


def prop_music(p, t, cx, cy, s, where):
    if where != "front":
        return
    for i in range(2):
        k = (t + i / 2) % 1
        note(p, cx + s * (1.3 + 0.3 * i) , cy - s * (0.2 + k * 1.3), s * 0.28, rgba(INK, int(255 * (1 - k * 0.7))))


def prop_pin(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.2, cy + s * 0.6
    p.circle(x, y - s * 0.5, s * 0.3, RED)
    p.line([(x, y - s * 0.2), (x, y + s * 0.6)], GREY, s * 0.08)


def prop_paddle(p, t, cx, cy, s, where):
    if where == "back":
        y = cy + s * 2.4
        p.chord(cx, y - s * 0.6, s * 2.2, s * 0.9, 0, 180, BROWN)
        for i in range(3):
            k = (t + i / 3) % 1
            p.arc(cx - s * 2 + k * s * 4, y + s * 0.4, s * 0.4, s * 0.15, 200, 340, BLUE, s * 0.08)
    else:
        a = math.radians(40 + 25 * math.sin(t * 6.28))
        x0, y0 = cx + s * 0.8, cy + s * 1.3
        x1, y1 = x0 + math.cos(a) * s * 1.6, y0 + math.sin(a) * s * 1.6
        p.line([(x0 - math.cos(a) * s * 0.8, y0 - math.sin(a) * s * 0.8), (x1, y1)], BROWN, s * 0.12)
        p.ellipse(x1, y1, s * 0.25, s * 0.45, BROWN)


def prop_lute(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 0.7, cy + s * 1.7
    p.ellipse(x, y, s * 0.65, s * 0.55, (190, 120, 60, 255), BROWN, s * 0.06)
    p.circle(x, y, s * 0.18, (90, 50, 20, 255))
    p.line([(x + s * 0.4, y - s * 0.3), (x + s * 1.6, y - s * 1.3)], BROWN, s * 0.16)
    note(p, cx - s * 1.5, cy - s * (0.2 + (t % 1) * 1.0), s * 0.28)


def prop_friends(p, t, cx, cy, s, where):
    pass


def prop_dance(p, t, cx, cy, s, where):
    if where != "front":
        return
    for i, c in enumerate([RED, BLUE, GREEN]):
        k = (t + i / 3) % 1
        p.circle(cx - s * 1.6 + i * s * 1.6, cy - s * 1.3 + math.sin(k * 6.28) * s * 0.3, s * 0.12, c)
    note(p, cx + s * 1.6, cy - s * (0.2 + (t % 1)), s * 0.3)


def prop_cupid(p, t, cx, cy, s, where):
    if where == "back":
        for side in (-1, 1):
            a = 12 * math.sin(t * 12.56)
            wing = Pen(p.w, p.h)
            wing.ellipse(cx + side * s * 1.3, cy + s * 1.0, s * 0.7, s * 0.45, WHITE, (200, 200, 220, 255), s * 0.05)
            p.paste(wing, 0, 0, side * a)
    else:
        x = cx + s * 1.6
        p.arc(x - s * 0.4, cy + s * 1.2, s * 0.5, s * 0.9, 290, 70, BROWN, s * 0.1)
        p.line([(x - s * 1.2, cy + s * 1.2), (x + s * 0.5, cy + s * 1.2)], GREY, s * 0.06)
        heart(p, x + s * 0.6, cy + s * 1.2, s * 0.22)


def prop_flower(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.4, cy + s * 0.9 + sway(t, s * 0.1)
    p.line([(x, y), (x - s * 0.2, y + s * 1.4)], GREEN, s * 0.1)
    for i in range(6):
        a = i * 1.047 + t * 1.0
        p.circle(x + math.cos(a) * s * 0.28, y + math.sin(a) * s * 0.28, s * 0.22, (255, 160, 200, 255))
    p.circle(x, y, s * 0.16, GOLD)


def prop_big_heart(p, t, cx, cy, s, where):
    if where == "back":
        heart(p, cx, cy + s * 0.9, s * (1.9 + 0.15 * math.sin(t * 6.28)), (255, 205, 220, 255))


def prop_heart_hold(p, t, cx, cy, s, where):
    if where == "front":
        heart(p, cx, cy + s * 1.55, s * (0.6 + 0.1 * math.sin(t * 6.28)))


def prop_lips(p, t, cx, cy, s, where):
    if where != "front":
        return
    k = t % 1
    x, y = cx + s * (1.0 + k * 1.2), cy - k * s * 0.6
    heart(p, x, y, s * 0.3 * (0.6 + 0.6 * k), rgba(HEART, int(255 * (1 - k * 0.5))))


def prop_ribbon(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx, cy + s * 0.95
    p.poly([(x, y), (x - s * 0.5, y - s * 0.3), (x - s * 0.5, y + s * 0.3)], HEART)
    p.poly([(x, y), (x + s * 0.5, y - s * 0.3), (x + s * 0.5, y + s * 0.3)], HEART)
    p.circle(x, y, s * 0.12, (180, 30, 80, 255))
    a = math.radians(30 * math.sin(t * 6.28))
    p.line([(cx + s * 1.2, cy + s * 1.6), (cx + s * 1.2 + math.cos(a) * s * 1.1, cy + s * 1.6 - math.sin(a) * s * 1.1 - s * 0.6)],
           (140, 30, 60, 255), s * 0.08)


def prop_bat(p, t, cx, cy, s, where):
    if where != "back":
        return
    flap = math.sin(t * 12.56)
    for side in (-1, 1):
        pts = [(cx + side * s * 0.6, cy + s * 1.2), (cx + side * s * 2.0, cy + s * (0.6 - flap * 0.4)),
               (cx + side * s * 1.8, cy + s * 1.4), (cx + side * s * 1.4, cy + s * 1.2),
               (cx + side * s * 1.2, cy + s * 1.7)]
        p.poly(pts, (50, 40, 60, 255))


def prop_bubble(p, t, cx, cy, s, where):
    if where != "front":
        return
    k = (t % 1)
    r = s * (0.15 + 0.55 * k)
    p.circle(cx, cy + s * 0.55 + r * 0.8, r, (255, 170, 210, 200), (230, 100, 160, 255), s * 0.05)


def prop_ruler(p, t, cx, cy, s, where):
    if where != "front":
        return
    a = 30 * math.sin(t * 6.28)
    ruler = Pen(p.w, p.h)
    ruler.rect(cx + s * 1.2, cy - s * 0.2, cx + s * 1.5, cy + s * 2.0, (230, 200, 120, 255), BROWN, s * 0.04)
    p.paste(ruler, 0, 0, a)


def prop_skates(p, t, cx, cy, s, where):
    if where != "front":
        return
    for side in (-1, 1):
        x = cx + side * s * 0.45
        y = cy + s * 2.5
        p.rect(x - s * 0.4, y - s * 0.15, x + s * 0.4, y + s * 0.15, RED, radius=s * 0.1)
        a = t * 360
        for k in (-1, 1):
            p.circle(x + k * s * 0.25, y + s * 0.3, s * 0.13, BLACK)
    for i in range(3):
        p.line([(cx - s * (1.5 + i * 0.3), cy + s * (1.6 + i * 0.3)), (cx - s * (2.3 + i * 0.3), cy + s * (1.6 + i * 0.3))],
               (200, 200, 200, 255), s * 0.06)


def prop_singlet(p, t, cx, cy, s, where):
    if where != "front":
        return
    p.poly([(cx - s * 0.75, cy + s * 1.0), (cx - s * 0.4, cy + s * 0.95), (cx, cy + s * 1.25),
            (cx + s * 0.4, cy + s * 0.95), (cx + s * 0.75, cy + s * 1.0), (cx + s * 0.8, cy + s * 2.2),
            (cx - s * 0.8, cy + s * 2.2)], (240, 240, 240, 255), GREY, s * 0.04)
    for i in range(3):
        p.line([(cx - s * 0.7, cy + s * (1.5 + i * 0.25)), (cx + s * 0.7, cy + s * (1.5 + i * 0.25))], BLUE, s * 0.08)


def prop_crown_big(p, t, cx, cy, s, where):
    if where == "front":
        sparkles(p, t, 3)


def prop_horse(p, t, cx, cy, s, where):
    if where != "back":
        return
    y = cy + s * 2.3 + hop(t, s * 0.3)
    col = (170, 120, 80, 255) if True else WHITE
    p.ellipse(cx, y, s * 1.9, s * 0.8, col, BROWN, s * 0.05)
    p.poly([(cx + s * 1.5, y - s * 0.4), (cx + s * 2.4, y - s * 1.8), (cx + s * 2.9, y - s * 1.5), (cx + s * 2.0, y)],
           col, BROWN, s * 0.05)
    p.ellipse(cx + s * 2.8, y - s * 1.55, s * 0.45, s * 0.3, col, BROWN, s * 0.05)
    p.circle(cx + s * 2.85, y - s * 1.65, s * 0.07, BLACK)
    for i, x in enumerate((-1.4, -0.8, 0.8, 1.4)):
        a = 0.4 * math.sin(t * 12.56 + i)
        p.line([(cx + s * x, y + s * 0.5), (cx + s * (x + a * 0.4), y + s * 1.6)], BROWN, s * 0.2)
    p.line([(cx - s * 1.8, y - s * 0.3), (cx - s * 2.5, y + s * 0.5 + sway(t, s * 0.2))], (90, 60, 40, 255), s * 0.25)


def prop_unicorn(p, t, cx, cy, s, where):
    if where != "back":
        return
    prop_horse_white(p, t, cx, cy, s)
    x, y = cx + s * 2.9, cy + s * 2.3 + hop(t, s * 0.3) - s * 1.9
    p.poly([(x - s * 0.15, y), (x + s * 0.15, y), (x + s * 0.35, y - s * 0.9)], GOLD)
    for i in range(5):
        c = [RED, GOLD, GREEN, BLUE, (160, 80, 200, 255)][i]
        p.line([(cx - s * 1.8, cy + s * 2.0 + i * s * 0.12), (cx - s * 2.6, cy + s * 2.6 + i * s * 0.12 + sway(t, s * 0.2))],
               c, s * 0.12)


def prop_horse_white(p, t, cx, cy, s):
    y = cy + s * 2.3 + hop(t, s * 0.3)
    col = (250, 250, 255, 255)
    edge = (170, 170, 200, 255)
    p.ellipse(cx, y, s * 1.9, s * 0.8, col, edge, s * 0.05)
    p.poly([(cx + s * 1.5, y - s * 0.4), (cx + s * 2.4, y - s * 1.8), (cx + s * 2.9, y - s * 1.5), (cx + s * 2.0, y)],
           col, edge, s * 0.05)
    p.ellipse(cx + s * 2.8, y - s * 1.55, s * 0.45, s * 0.3, col, edge, s * 0.05)
    p.circle(cx + s * 2.85, y - s * 1.65, s * 0.07, BLACK)
    for i, x in enumerate((-1.4, -0.8, 0.8, 1.4)):
        a = 0.4 * math.sin(t * 12.56 + i)
        p.line([(cx + s * x, y + s * 0.5), (cx + s * (x + a * 0.4), y + s * 1.6)], edge, s * 0.2)


def prop_knight(p, t, cx, cy, s, where):
    if where == "front":
        p.chord(cx, cy - s * 0.1, s * 1.05, s * 1.0, 180, 360, (170, 175, 185, 255))
        p.rect(cx - s * 0.9, cy - s * 0.35, cx + s * 0.9, cy - s * 0.2, (90, 95, 105, 255))
        p.poly([(cx, cy - s * 1.0), (cx + s * 0.8 + sway(t, s * 0.2), cy - s * 1.8), (cx + s * 0.2, cy - s * 0.9)], RED)
        x = cx + s * 1.6
        p.line([(x, cy + s * 2.4), (x, cy - s * 0.6)], (200, 200, 210, 255), s * 0.14)
        p.line([(x - s * 0.35, cy + s * 1.6), (x + s * 0.35, cy + s * 1.6)], GOLD, s * 0.14)


def prop_treasure(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.8, cy + s * 1.9
    p.rect(x - s * 0.9, y - s * 0.3, x + s * 0.9, y + s * 0.6, BROWN, (90, 60, 30, 255), s * 0.06, radius=s * 0.08)
    p.chord(x, y - s * 0.3, s * 0.9, s * 0.5, 180, 360, (120, 80, 50, 255))
    for i in range(4):
        p.circle(x - s * 0.6 + i * s * 0.4, y - s * 0.35, s * 0.2, GOLD, (200, 140, 0, 255), s * 0.04)
    sparkles(p, t, 3)


def prop_veil(p, t, cx, cy, s, where):
    if where == "front":
        v = Pen(p.w, p.h)
        v.poly([(cx - s * 0.9, cy - s * 0.7), (cx + s * 0.9, cy - s * 0.7), (cx + s * 1.5 + sway(t, s * 0.2), cy + s * 2.4),
                (cx - s * 1.5 - sway(t, s * 0.2), cy + s * 2.4)], (255, 255, 255, 110))
        p.paste(v)
        p.ellipse(cx, cy - s * 0.75, s * 0.7, s * 0.18, (255, 255, 255, 230))


def prop_vine(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.5, cy + s * 1.5
    p.poly([(x - s * 0.4, y - s * 0.6), (x + s * 0.4, y - s * 0.6), (x + s * 0.15, y + s * 0.2), (x - s * 0.15, y + s * 0.2)],
           (250, 250, 255, 180), GREY, s * 0.04)
    p.poly([(x - s * 0.33, y - s * 0.45), (x + s * 0.33, y - s * 0.45), (x + s * 0.12, y + s * 0.1),
            (x - s * 0.12, y + s * 0.1)], (140, 20, 60, 230))
    p.line([(x, y + s * 0.2), (x, y + s * 0.8)], GREY, s * 0.08)
    p.line([(x - s * 0.3, y + s * 0.8), (x + s * 0.3, y + s * 0.8)], GREY, s * 0.08)
    for i in range(6):
        p.circle(cx - s * 1.6 + (i % 3) * s * 0.3, cy + s * 1.4 + (i // 3) * s * 0.3, s * 0.17, (120, 50, 140, 255))


def prop_handkiss(p, t, cx, cy, s, where):
    if where == "front":
        x = cx + s * 1.4
        p.ellipse(x, cy + s * 0.7, s * 0.4, s * 0.25, WHITE, GREY, s * 0.04)
        heart(p, x + s * 0.2, cy - s * 0.1 - (t % 1) * s * 0.8, s * 0.22)


def prop_fan(p, t, cx, cy, s, where):
    if where != "front":
        return
    a = 20 * math.sin(t * 12.56)
    f = Pen(p.w, p.h)
    x, y = cx + s * 1.4, cy + s * 1.2
    for i in range(7):
        ang = math.radians(-150 + i * 20)
        f.line([(x, y), (x + math.cos(ang) * s * 1.2, y + math.sin(ang) * s * 1.2)], (200, 40, 90, 255), s * 0.25)
    f.arc(x, y, s * 1.2, s * 1.2, 210, 330, GOLD, s * 0.08)
    p.paste(f, 0, 0, a)


def prop_cannon(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.8, cy + s * 2.0
    p.rect(x - s * 0.9, y - s * 0.3, x + s * 0.7, y + s * 0.3, (60, 60, 70, 255), radius=s * 0.15)
    p.circle(x - s * 0.5, y + s * 0.4, s * 0.35, BROWN)
    k = t % 1
    for i, c in enumerate([RED, GOLD, BLUE, GREEN, HEART]):
        a = math.radians(-70 + i * 30)
        d = s * (0.5 + k * 2.2)
        star(p, x + s * 0.8 + math.cos(a) * d, y - s * 0.8 + math.sin(a) * d, s * 0.22 * (1 - k * 0.5), c, 5, 0.4)


def prop_guard(p, t, cx, cy, s, where):
    if where == "front":
        p.rect(cx - s * 0.7, cy - s * 2.0, cx + s * 0.7, cy - s * 0.7, BLACK, radius=s * 0.3)
        p.line([(cx + s * 1.5, cy + s * 2.4), (cx + s * 1.5, cy - s * 1.0)], BROWN, s * 0.12)
        p.poly([(cx + s * 1.35, cy - s * 1.0), (cx + s * 1.65, cy - s * 1.0), (cx + s * 1.5, cy - s * 1.5)], GREY)


def prop_fir(p, t, cx, cy, s, where, walk=False):
    if where != "back":
        return
    x, y = cx, cy + s * 0.2
    dx = sway(t * 2, s * 0.15) if walk else 0
    for i in range(4):
        ww = s * (0.8 + i * 0.45)
        top = y - s * 1.8 + i * s * 0.9
        p.poly([(x + dx, top), (x + dx - ww, top + s * 1.2), (x + dx + ww, top + s * 1.2)], (40, 130, 60, 255))
    p.rect(x - s * 0.25, y + s * 2.4, x + s * 0.25, y + s * 2.9, BROWN)
    star(p, x + dx, y - s * 1.9, s * 0.4, GOLD)
    for i, c in enumerate([RED, BLUE, GOLD, HEART, WHITE]):
        on = ((t * 3 + i / 5) % 1) < 0.6
        p.circle(x + dx + s * (-0.8 + 0.4 * i), y + s * (0.0 + 0.45 * (i % 3)), s * 0.15, c if on else mix(c, BLACK, 0.4))


def prop_gift(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.6, cy + s * 1.9 + hop(t, s * 0.3)
    p.rect(x - s * 0.7, y - s * 0.6, x + s * 0.7, y + s * 0.6, (60, 140, 220, 255))
    p.rect(x - s * 0.12, y - s * 0.6, x + s * 0.12, y + s * 0.6, GOLD)
    p.rect(x - s * 0.7, y - s * 0.12, x + s * 0.7, y + s * 0.12, GOLD)
    p.ellipse(x - s * 0.25, y - s * 0.75, s * 0.25, s * 0.15, GOLD)
    p.ellipse(x + s * 0.25, y - s * 0.75, s * 0.25, s * 0.15, GOLD)


def prop_snow(p, t, cx, cy, s, where):
    if where != "front":
        return
    for i in range(6):
        k = (t + i / 6) % 1
        x = p.w * (0.1 + 0.16 * i)
        p.circle(x + sway(k, 2), k * p.h, 1.2, (220, 235, 255, 255))


def prop_kokoshnik(p, t, cx, cy, s, where):
    if where == "front":
        p.chord(cx, cy - s * 0.6, s * 0.95, s * 0.9, 180, 360, (80, 140, 230, 255))
        for i in range(5):
            star(p, cx - s * 0.6 + i * s * 0.3, cy - s * 0.95, s * 0.12, WHITE, 6, 0.4)
        prop_snow(p, t, cx, cy, s, where)


def prop_pumpkin(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.5, cy + s * 2.1
    p.ellipse(x, y, s * 0.8, s * 0.6, (245, 130, 30, 255), (190, 90, 10, 255), s * 0.06)
    p.rect(x - s * 0.08, y - s * 0.85, x + s * 0.08, y - s * 0.55, GREEN)
    glow = (255, 230, 90, 255) if (t % 1) < 0.5 else (255, 200, 60, 255)
    p.poly([(x - s * 0.45, y - s * 0.15), (x - s * 0.2, y - s * 0.15), (x - s * 0.32, y - s * 0.35)], glow)
    p.poly([(x + s * 0.45, y - s * 0.15), (x + s * 0.2, y - s * 0.15), (x + s * 0.32, y - s * 0.35)], glow)
    p.chord(x, y + s * 0.1, s * 0.4, s * 0.2, 0, 180, glow)


def prop_ghost(p, t, cx, cy, s, where):
    if where != "back":
        return
    x, y = cx - s * 1.7, cy + s * 0.4 + sway(t, s * 0.3)
    p.chord(x, y, s * 0.7, s * 0.8, 180, 360, (250, 250, 255, 220))
    p.rect(x - s * 0.7, y, x + s * 0.7, y + s * 0.7, (250, 250, 255, 220))
    for i in range(3):
        p.circle(x - s * 0.45 + i * s * 0.45, y + s * 0.7, s * 0.24, (250, 250, 255, 220))
    p.circle(x - s * 0.25, y - s * 0.1, s * 0.1, BLACK)
    p.circle(x + s * 0.25, y - s * 0.1, s * 0.1, BLACK)


def prop_moon(p, t, cx, cy, s, where):
    if where == "back":
        p.circle(cx + s * 1.6, cy - s * 0.6, s * 0.9, (255, 240, 170, 255))
        p.circle(cx + s * 2.0, cy - s * 0.9, s * 0.8, (0, 0, 0, 0))


def prop_spider(p, t, cx, cy, s, where):
    if where != "front":
        return
    x = cx + s * 1.6
    y = cy - s * 0.3 + (0.5 + 0.5 * math.sin(t * 6.28)) * s * 1.2
    p.line([(x, 0), (x, y)], (200, 200, 200, 255), s * 0.04)
    p.circle(x, y, s * 0.3, BLACK)
    for side in (-1, 1):
        for k in range(3):
            p.line([(x, y), (x + side * s * 0.55, y - s * 0.25 + k * s * 0.25)], BLACK, s * 0.06)


def prop_candy(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.5, cy + s * 1.6
    p.circle(x, y, s * 0.35, (240, 80, 140, 255))
    p.poly([(x - s * 0.35, y), (x - s * 0.8, y - s * 0.3), (x - s * 0.8, y + s * 0.3)], (240, 80, 140, 255))
    p.poly([(x + s * 0.35, y), (x + s * 0.8, y - s * 0.3), (x + s * 0.8, y + s * 0.3)], (240, 80, 140, 255))


def prop_cauldron(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx, cy + s * 2.2
    p.chord(x, y - s * 0.4, s * 1.4, s * 1.0, 0, 180, BLACK)
    p.ellipse(x, y - s * 0.4, s * 1.4, s * 0.25, (90, 200, 90, 255))
    for i in range(3):
        k = (t + i / 3) % 1
        p.circle(x - s * 0.6 + i * s * 0.6, y - s * 0.5 - k * s * 1.0, s * 0.15 * (1 + k), (120, 230, 120, int(230 * (1 - k))))


def prop_skull(p, t, cx, cy, s, where):
    if where != "front":
        return
    x, y = cx + s * 1.6, cy + s * 1.9
    p.circle(x, y, s * 0.45, WHITE, GREY, s * 0.04)
    p.rect(x - s * 0.25, y + s * 0.3, x + s * 0.25, y + s * 0.6, WHITE)
    p.circle(x - s * 0.17, y, s * 0.12, BLACK)
    p.circle(x + s * 0.17, y, s * 0.12, BLACK)


def santa(p, t, cx, cy, s, where):
    if where == "front":
        santa_hat(p, cx, cy - s * 0.75, s * 0.8, 0)
        p.chord(cx, cy + s * 0.55, s * 0.9, s * 0.9, 0, 180, WHITE)
        zzz(p, cx + s * 1.0, cy - s * 0.8, s * 0.45, t)


def hand_slap(p, t):
    w, h = p.w, p.h
    k = abs(math.sin(t * math.pi * 2))
    hx = w * 0.3 + k * w * 0.35
    p.ellipse(hx, h * 0.5, w * 0.16, h * 0.22, (255, 205, 160, 255), (200, 140, 100, 255), 1)
    for i in range(4):
        p.rect(hx + w * 0.1, h * (0.3 + i * 0.1), hx + w * 0.28, h * (0.36 + i * 0.1), (255, 205, 160, 255),
               (200, 140, 100, 255), 0.6, radius=1.5)
    if k > 0.8:
        star(p, w * 0.86, h * 0.5, h * 0.2, (255, 220, 0, 255), 8, 0.45)


def boot_kick(p, t):
    w, h = p.w, p.h
    a = 50 * math.sin(t * math.pi * 2)
    leg = Pen(w, h)
    leg.rect(w * 0.25, h * 0.05, w * 0.38, h * 0.62, (60, 80, 140, 255), radius=2)
    leg.poly([(w * 0.22, h * 0.6), (w * 0.4, h * 0.6), (w * 0.66, h * 0.78), (w * 0.66, h * 0.92), (w * 0.22, h * 0.92)],
             BROWN, (90, 60, 30, 255), 1)
    p.paste(leg, 0, 0, a)
    if a > 35:
        star(p, w * 0.85, h * 0.75, h * 0.18, (255, 220, 0, 255), 8, 0.45)


def swatter(p, t):
    w, h = p.w, p.h
    a = 45 * math.sin(t * math.pi * 2)
    s2 = Pen(w, h)
    s2.line([(w * 0.5, h * 0.95), (w * 0.5, h * 0.45)], (120, 80, 40, 255), 2.5)
    s2.rect(w * 0.3, h * 0.08, w * 0.7, h * 0.45, (60, 170, 230, 255), (30, 110, 170, 255), 1, radius=3)
    for i in range(1, 5):
        s2.line([(w * 0.3, h * (0.08 + i * 0.074)), (w * 0.7, h * (0.08 + i * 0.074))], (30, 110, 170, 255), 0.6)
        s2.line([(w * (0.3 + i * 0.08), h * 0.08), (w * (0.3 + i * 0.08), h * 0.45)], (30, 110, 170, 255), 0.6)
    p.paste(s2, 0, 0, a)


def mud(p, t):
    w, h = p.w, p.h
    k = (t % 1)
    c = (110, 75, 40, 255)
    for i in range(9):
        a = math.radians(i * 40)
        d = 0.1 + 0.32 * min(1, k * 1.6)
        p.circle(w / 2 + math.cos(a) * w * d, h * 0.55 + math.sin(a) * h * d * 0.7, h * (0.07 + 0.04 * (i % 3)), c)
    p.ellipse(w / 2, h * 0.55, w * 0.22 * min(1, 0.4 + k), h * 0.2 * min(1, 0.4 + k), c)
    if k < 0.4:
        p.circle(w / 2, h * 0.1 + k * h, h * 0.12, c)


def roller(p, t):
    w, h = p.w, p.h
    x = w * (0.2 + 0.6 * (0.5 + 0.5 * math.sin(t * math.pi * 2)))
    p.rect(0, h * 0.72, w, h * 0.95, (70, 70, 75, 255))
    p.rect(0, h * 0.72, x, h * 0.95, (40, 40, 45, 255))
    p.circle(x, h * 0.55, h * 0.2, (190, 190, 200, 255), (90, 90, 100, 255), 1.2)
    p.rect(x - w * 0.05, h * 0.1, x + w * 0.22, h * 0.42, GOLD, (160, 110, 0, 255), 1, radius=2)
    p.line([(x, h * 0.55), (x - w * 0.15, h * 0.2)], (90, 90, 100, 255), 2)
    p.circle(x + w * 0.22, h * 0.8, h * 0.12, (60, 60, 65, 255))


def handcuffs(p, t):
    w, h = p.w, p.h
    sw = sway(t, 8)
    c = Pen(w, h)
    c.circle(w * 0.32, h * 0.6, h * 0.2, None, (170, 170, 180, 255), 3)
    c.circle(w * 0.68, h * 0.6, h * 0.2, None, (170, 170, 180, 255), 3)
    c.line([(w * 0.45, h * 0.45), (w * 0.5, h * 0.4), (w * 0.55, h * 0.45)], (140, 140, 150, 255), 2)
    heart(c, w / 2, h * 0.18, h * 0.1)
    p.paste(c, 0, 0, sw)


# --- the table of sticker pictures --------------------------------------------------------

def clip(size, draw):
    return {"size": size, "draw": draw, "frames": FRAMES}


def still(size, draw):
    return {"size": size, "draw": draw, "frames": 1}


CLIPS = {
    # cats
    "ask_cat": clip((80, 71), base_cat("grey", "open", "w", motion="sway", extra=prop_question)),
    "play_cat": clip((84, 71), base_cat("ginger", "happy", "open", motion="hop", extra=prop_yarn)),
    "popcorn_cat": clip((84, 71), base_cat("cream", "wide", "w", motion="breathe", extra=prop_popcorn)),
    "rolf_cat": clip((80, 71), base_cat("ginger", "happy", "open", motion="spin")),
    "sleep_cat": clip((80, 71), base_cat("grey", "closed", "w", motion="breathe", extra=prop_zzz)),
    "spy3_cat": clip((80, 71), base_cat("black", "glasses", "w", motion="shake", extra=prop_spy)),
    "bristled": clip((84, 71), base_cat("grey", "angry", "open", motion="shake", extra=prop_bristle)),
    "coffee_1": clip((84, 71), base_cat("brown", "blink", "w", motion="breathe", extra=prop_coffee)),
    "cry": clip((76, 71), base_cat("white", "sad", "sad", motion="breathe", extra=prop_tears)),
    "flag": clip((84, 80), base_cat("ginger", "open", "open", motion="wave", extra=prop_flag)),
    "friends": clip((120, 71), two_cats("grey", "ginger", hearts=False)),
    "bath": clip((90, 71), base_cat("white", "happy", "w", motion="breathe", extra=prop_bath)),
    "confuse": clip((80, 71), base_cat("cream", "wide", "sad", motion="sway", extra=prop_confuse)),
    "feminism": clip((84, 71), base_cat("pink", "angry", "w", motion="hop", extra=prop_feminism)),
    "harmonica": clip((84, 71), base_cat("brown", "closed", "w", motion="sway", extra=prop_harmonica)),
    "music": clip((84, 71), base_cat("blue", "closed", "open", motion="sway", extra=prop_music)),
    "pin": clip((48, 54), base_cat("grey", "blink", "w", motion="breathe", extra=prop_pin)),
    "paddle": clip((96, 76), base_cat("ginger", "open", "w", motion="sway", extra=prop_paddle)),
    "dance": clip((84, 71), base_cat("white", "happy", "open", motion="sway", extra=prop_dance)),
    "hi": clip((72, 71), base_cat("grey", "happy", "open", motion="wave")),
    "lute": clip((90, 71), base_cat("cream", "closed", "open", motion="sway", extra=prop_lute)),
    # love
    "airKiss": clip((84, 71), base_cat("pink", "closed", "kiss", motion="breathe", extra=prop_lips)),
    "bdsm": clip((84, 71), base_cat("black", "angry", "w", motion="sway", extra=prop_ribbon)),
    "cupid": clip((100, 71), base_cat("white", "happy", "w", motion="hop", extra=prop_cupid)),
    "flower": clip((84, 71), base_cat("cream", "happy", "w", motion="sway", extra=prop_flower)),
    "heart": clip((80, 71), base_cat("pink", "happy", "w", motion="breathe", extra=prop_heart_hold)),
    "inlove": clip((80, 71), base_cat("ginger", "heart", "w", motion="sway", hearts=True)),
    "intimacy": clip((120, 71), two_cats("pink", "grey", hearts=True)),
    "kissing": clip((120, 71), two_cats("white", "ginger", hearts=True, kiss=True)),
    "pinkGlasses": clip((80, 71), base_cat("grey", "glasses", "w", motion="sway", extra=prop_big_heart)),
    "bdsm_fem": clip((84, 71), base_cat("pink", "angry", "kiss", motion="sway", extra=prop_ribbon)),
    "balad": clip((90, 71), base_cat("brown", "closed", "open", motion="sway", extra=prop_lute, hearts=True)),
    # black
    "asskiss": clip((120, 71), two_cats("black", "black", hearts=True)),
    "bat": clip((110, 71), base_cat("black", "open", "open", motion="hop", extra=prop_bat)),
    "blowJob": clip((80, 71), base_cat("black", "closed", "kiss", motion="breathe", extra=prop_bubble)),
    "king": clip((80, 76), base_cat("black", "open", "w", motion="sway", hat="crown", extra=prop_crown_big)),
    "punishment": clip((84, 71), base_cat("black", "angry", "w", motion="sway", extra=prop_ruler)),
    "roller": clip((96, 71), base_cat("black", "happy", "open", motion="sway", extra=prop_skates)),
    "sex": clip((120, 71), two_cats("black", "pink", hearts=True, kiss=True)),
    "singlet": clip((80, 71), base_cat("black", "open", "w", motion="breathe", extra=prop_singlet)),
    # king
    "horse": clip((176, 120), base_cat("ginger", "happy", "open", motion="breathe", hat="crown", extra=prop_horse)),
    "kingSleep": clip((90, 71), base_cat("grey", "closed", "w", motion="breathe", hat="crown", extra=prop_zzz)),
    "knight": clip((96, 76), base_cat("grey", "open", "w", motion="sway", extra=prop_knight)),
    "treasure": clip((110, 71), base_cat("ginger", "wide", "open", motion="breathe", hat="crown", extra=prop_treasure)),
    "veil": clip((84, 76), base_cat("white", "closed", "w", motion="sway", extra=prop_veil)),
    "vine": clip((100, 71), base_cat("brown", "happy", "w", motion="sway", hat="crown", extra=prop_vine)),
    "handKiss": clip((90, 71), base_cat("cream", "closed", "kiss", motion="breathe", hat="crown", extra=prop_handkiss)),
    "unicorn": clip((176, 120), base_cat("pink", "happy", "open", motion="breathe", hat="crown", extra=prop_unicorn)),
    "fan": clip((90, 71), base_cat("white", "closed", "w", motion="breathe", hat="crown", extra=prop_fan)),
    # ny2015
    "canon": clip((110, 71), base_cat("ginger", "happy", "open", motion="breathe", hat="santa", extra=prop_cannon)),
    "guard": clip((90, 90), base_cat("grey", "open", "w", motion="breathe", extra=prop_guard)),
    "Father_Frost_Sleep": clip((90, 71), base_cat("white", "closed", "w", motion="breathe", extra=santa)),
    "fir": clip((60, 110), lambda p, t, spec: fir_alone(p, t, False)),
    "fir_comes": clip((70, 100), lambda p, t, spec: fir_alone(p, t, True)),
    "gift_come": clip((96, 71), base_cat("grey", "happy", "open", motion="hop", hat="santa", extra=prop_gift)),
    "gift_2": clip((90, 71), base_cat("cream", "wide", "open", motion="breathe", extra=prop_gift, spark=True)),
    "snow_maiden": clip((84, 84), base_cat("white", "happy", "w", motion="sway", extra=prop_kokoshnik)),
    # punishments
    "punish_slap": clip((72, 71), lambda p, t, spec: hand_slap(p, t)),
    "punish_low_kick": clip((90, 71), lambda p, t, spec: boot_kick(p, t)),
    "punish_swatter": clip((80, 71), lambda p, t, spec: swatter(p, t)),
    "punish_dirt": clip((100, 71), lambda p, t, spec: mud(p, t)),
    "punish_smash": clip((120, 80), lambda p, t, spec: roller(p, t)),
    "punish_bdsm": clip((70, 71), lambda p, t, spec: handcuffs(p, t)),
}


def fir_alone(p, t, walk):
    s = p.w * 0.22
    prop_fir(p, t, p.w / 2, p.h * 0.45, s, "back", walk)
    if walk:
        for side in (-1, 1):
            k = math.sin(t * 12.56) * side
            p.line([(p.w / 2 + side * s * 0.3, p.h * 0.9), (p.w / 2 + side * s * 0.3 + k * s * 0.3, p.h * 0.99)], BROWN,
                   s * 0.18)


STILL_FURS = ["grey", "ginger", "white", "black", "brown", "cream", "blue", "pink"]
STILL_EYES = ["open", "happy", "closed", "wide", "heart", "sad", "angry", "glasses"]
STILL_MOUTHS = ["w", "open", "w", "open", "kiss", "sad", "w", "w"]
STILL_PROPS = [None, prop_question, prop_coffee, prop_yarn, prop_heart_hold, prop_tears, prop_music, prop_flower,
               prop_popcorn, prop_pin]

STILLS = {}
for i in range(1, 21):
    STILLS["s_cats%02d" % i] = still((80, 71), base_cat(STILL_FURS[i % 8], STILL_EYES[(i * 3) % 8],
                                                        STILL_MOUTHS[(i * 3) % 8], motion="none",
                                                        extra=STILL_PROPS[i % len(STILL_PROPS)]))
LOVE_PROPS = [prop_heart_hold, prop_big_heart, prop_lips, prop_flower, prop_ribbon]
for i in range(1, 11):
    STILLS["s_love%02d" % i] = still((80, 71), base_cat(["pink", "white", "ginger", "cream", "grey"][i % 5],
                                                        ["heart", "happy", "closed"][i % 3], ["w", "kiss"][i % 2],
                                                        motion="none", extra=LOVE_PROPS[i % 5], hearts=(i % 2 == 0)))
BLACK_STILLS = [("s_black_asskiss", "asskiss"), ("s_black_bat", "bat"), ("s_black_blowjob", "blowJob"),
                ("s_black_king", "king"), ("s_black_punish", "punishment"), ("s_black_roller", "roller"),
                ("s_black_sex", "sex"), ("s_black_singlet", "singlet")]
for still_name, clip_name in BLACK_STILLS:
    STILLS[still_name] = still(CLIPS[clip_name]["size"], CLIPS[clip_name]["draw"])
NY_PROPS = [prop_gift, prop_snow, prop_cannon, prop_kokoshnik, prop_guard, prop_gift, prop_snow, santa]
for i in range(1, 9):
    STILLS["s_ny_%02d" % i] = still((80, 76), base_cat(["white", "grey", "ginger", "cream"][i % 4],
                                                       ["happy", "open", "closed"][i % 3], "w", motion="none",
                                                       hat="santa" if i % 2 else None, extra=NY_PROPS[i - 1]))
HLWN = [("black", "open", prop_pumpkin, "witch"), ("white", "wide", prop_ghost, None), ("black", "angry", prop_bat, None),
        ("grey", "glasses", prop_skull, None), ("ginger", "happy", prop_candy, "witch"), ("black", "open", prop_moon, None),
        ("grey", "wide", prop_spider, None), ("cream", "closed", prop_cauldron, "witch"), ("brown", "happy", prop_pumpkin, None)]
for i, (fur, ek, prop, hat) in enumerate(HLWN, start=1):
    STILLS["s_hlwn_pack_%02d" % i] = still((84, 76), base_cat(fur, ek, "open" if i % 2 else "w", motion="none", hat=hat,
                                                              extra=prop))


def write_strip(name, frames, ms):
    w, h = frames[0].size
    sheet = Image.new("RGBA", (w * len(frames), h), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        sheet.paste(f, (i * w, 0))
    sheet.save(OUT / f"{name}.png", optimize=True)
    return {"w": w, "h": h, "frames": len(frames), "ms": ms}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.glob("*.png"):
        old.unlink()
    manifest = {}
    for code in SMILES:
        frames = [smile_frame(code, i / FRAMES) for i in range(FRAMES)]
        manifest["smile_" + code] = write_strip("smile_" + code, frames, FRAME_MS)
    for name, spec in CLIPS.items():
        frames = [sticker_frame(spec, i / spec["frames"]) for i in range(spec["frames"])]
        manifest[name] = write_strip(name, frames, FRAME_MS)
    for name, spec in STILLS.items():
        manifest[name] = write_strip(name, [sticker_frame(spec, 0.15)], 0)
    (OUT / "manifest.json").write_text(json.dumps(manifest, indent=1, sort_keys=True) + "\n", encoding="utf-8")
    smiles = sum(1 for n in manifest if n.startswith("smile_"))
    clips = sum(1 for n, m in manifest.items() if m["frames"] > 1 and not n.startswith("smile_"))
    stills = sum(1 for m in manifest.values() if m["frames"] == 1)
    print(f"{smiles} smiles, {clips} sticker clips, {stills} still pictures")


if __name__ == "__main__":
    main()
