#!/usr/bin/python3
"""Draws the client's small pictures: the flags of the flag table and the role, pet and fame
level icons shown before nicks. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_pictures.py

Writes assets/pictures/flags/<key>.png (28 x 20) and assets/pictures/icons/<name>.png (among
them the grid's rank badge: the star strip and the two crowns).
Everything is drawn at four times the size and scaled down, so edges are smooth.
"""
import math
import pathlib

from PIL import Image, ImageDraw, ImageFont

ROOT = pathlib.Path(__file__).resolve().parents[1]
FLAGS = ROOT / "pictures" / "flags"
ICONS = ROOT / "pictures" / "icons"
S = 4  # supersampling

RED, WHITE, BLUE, GREEN, YELLOW, BLACK = "#D52B1E", "#FFFFFF", "#0039A6", "#009A44", "#FCD116", "#000000"
NAVY, SKY, ORANGE, GOLD, MAROON = "#012169", "#75AADB", "#FF883E", "#FFCE00", "#8D1B3D"

# A flag: a list of drawing steps on a 28 x 20 field.
#   ("h", colours)  horizontal stripes        ("v", colours)  vertical stripes
#   ("hw", [(colour, weight)...])              horizontal stripes of given weights
#   ("disc", colour, cx, cy, r)                ("star", colour, cx, cy, r)
#   ("rect", colour, x, y, w, h)               ("tri", colour, points)
#   ("nordic", colour, cross)                  ("cross", colour, w)
#   ("saltire", colour, w)                     ("crescent", colour, cx, cy, r)
#   ("union",)                                 the union flag (gb, uk, en, and cantons)
H = lambda *c: ("h", list(c))
V = lambda *c: ("v", list(c))

FLAG_TABLE = {
    "af": [V(BLACK, "#BE0000", "#009900"), ("disc", WHITE, 14, 10, 3)],
    "al": [H("#E41E20"), ("star", BLACK, 14, 10, 5)],
    "dz": [V(GREEN, WHITE), ("crescent", RED, 14, 10, 5), ("star", RED, 16, 10, 2)],
    "ao": [H(RED, BLACK), ("star", GOLD, 14, 10, 3)],
    "ar": [H(SKY, WHITE, SKY), ("disc", GOLD, 14, 10, 2)],
    "am": [H(RED, "#0033A0", "#F2A800")],
    "au": [H(NAVY), ("union_canton",), ("star", WHITE, 7, 15, 2.5), ("star", WHITE, 21, 6, 1.5),
           ("star", WHITE, 22, 14, 1.5), ("star", WHITE, 18, 10, 1.2)],
    "at": [H("#ED2939", WHITE, "#ED2939")],
    "az": [H("#00B5E2", "#EF3340", "#509E2F"), ("crescent", WHITE, 13, 10, 3), ("star", WHITE, 16, 10, 1.3)],
    "by": [("hw", [("#C8313E", 2), ("#4AA657", 1)]), ("rect", WHITE, 0, 0, 4, 20), ("rect", "#C8313E", 1, 1, 2, 18)],
    "be": [V(BLACK, "#FDDA24", "#EF3340")],
    "bw": [("hw", [("#75AADB", 9), (WHITE, 1), (BLACK, 2), (WHITE, 1), ("#75AADB", 9)])],
    "br": [H("#009C3B"), ("tri", "#FFDF00", [(3, 10), (14, 2), (25, 10), (14, 18)]), ("disc", "#002776", 14, 10, 4)],
    "bg": [H(WHITE, "#00966E", "#D62612")],
    "bf": [H("#EF2B2D", "#009E49"), ("star", "#FCD116", 14, 10, 3)],
    "kh": [("hw", [("#032EA1", 1), ("#E00025", 2), ("#032EA1", 1)]), ("rect", WHITE, 10, 7, 8, 6)],
    "cm": [V("#007A5E", "#CE1126", "#FCD116"), ("star", "#FCD116", 14, 10, 2.5)],
    "ca": [("vw", [(RED, 1), (WHITE, 2), (RED, 1)]), ("star", RED, 14, 10, 4)],
    "cf": [H("#003082", WHITE, "#289728", "#FFCE00"), ("rect", "#D21034", 12, 0, 4, 20), ("star", "#FFCE00", 5, 2.5, 2)],
    "td": [V("#002664", "#FECB00", "#C60C30")],
    "cl": [H(WHITE, "#D52B1E"), ("rect", "#0039A6", 0, 0, 10, 10), ("star", WHITE, 5, 5, 2.5)],
    "zh": [H("#DE2910"), ("star", "#FFDE00", 6, 6, 3.5), ("star", "#FFDE00", 11, 3, 1), ("star", "#FFDE00", 12, 6, 1),
           ("star", "#FFDE00", 11, 9, 1)],
    "co": [("hw", [("#FCD116", 2), ("#003893", 1), ("#CE1126", 1)])],
    "hr": [H("#FF0000", WHITE, "#171796"), ("rect", "#FF0000", 11, 6, 6, 8), ("rect", WHITE, 11, 6, 3, 4),
           ("rect", WHITE, 14, 10, 3, 4)],
    "cu": [H("#002A8F", WHITE, "#002A8F", WHITE, "#002A8F"), ("tri", "#CF142B", [(0, 0), (12, 10), (0, 20)]),
           ("star", WHITE, 4, 10, 2.5)],
    "cy": [H(WHITE), ("disc", "#D57800", 14, 9, 4), ("rect", "#4E5B31", 10, 14, 8, 2)],
    "cz": [H(WHITE, "#D7141A"), ("tri", "#11457E", [(0, 0), (14, 10), (0, 20)])],
    "dk": [H("#C8102E"), ("nordic", WHITE, 3)],
    "eg": [H("#CE1126", WHITE, BLACK), ("disc", "#C09300", 14, 10, 2)],
    "ee": [H("#0072CE", BLACK, WHITE)],
    "fi": [H(WHITE), ("nordic", "#003580", 4)],
    "fr": [V("#0055A4", WHITE, "#EF4135")],
    "ge": [H(WHITE), ("cross", "#FF0000", 4)],
    "de": [H(BLACK, "#DD0000", "#FFCE00")],
    "gr": [H("#0D5EAF", WHITE, "#0D5EAF", WHITE, "#0D5EAF", WHITE, "#0D5EAF", WHITE, "#0D5EAF"),
           ("rect", "#0D5EAF", 0, 0, 11, 11), ("rect", WHITE, 4.4, 0, 2.2, 11), ("rect", WHITE, 0, 4.4, 11, 2.2)],
    "gl": [H(WHITE, "#C8102E"), ("disc_split", 11, 10, 5)],
    "hk": [H("#DE2910"), ("star", WHITE, 14, 10, 5)],
    "hn": [H("#0073CF", WHITE, "#0073CF"), ("star", "#0073CF", 14, 10, 1.5)],
    "hu": [H("#CE2939", WHITE, "#477050")],
    "in": [H("#FF9933", WHITE, "#138808"), ("ring", "#000080", 14, 10, 2.5)],
    "id": [H("#FF0000", WHITE)],
    "ir": [H("#239F40", WHITE, "#DA0000"), ("disc", "#DA0000", 14, 10, 1.8)],
    "iq": [H("#CE1126", WHITE, BLACK), ("rect", "#007A3D", 9, 9, 10, 2)],
    "ie": [V("#169B62", WHITE, "#FF883E")],
    "il": [("hw", [(WHITE, 2), ("#0038B8", 2), (WHITE, 8), ("#0038B8", 2), (WHITE, 2)]),
           ("hexagram", "#0038B8", 14, 10, 3.5)],
    "it": [V("#009246", WHITE, "#CE2B37")],
    "jm": [H(BLACK), ("saltire", "#FED100", 3), ("tri", "#009B3A", [(2, 0), (26, 0), (14, 8.5)]),
           ("tri", "#009B3A", [(2, 20), (26, 20), (14, 11.5)])],
    "jp": [H(WHITE), ("disc", "#BC002D", 14, 10, 6)],
    "kz": [H("#00AFCA"), ("disc", "#FEC50C", 15, 9, 4), ("rect", "#FEC50C", 2, 2, 2, 16)],
    "ke": [("hw", [(BLACK, 6), (WHITE, 1), ("#BB0000", 6), (WHITE, 1), ("#006600", 6)]), ("ellipse", "#BB0000", 14, 10, 3, 7)],
    "kg": [H("#E8112D"), ("disc", "#FFEF00", 14, 10, 5), ("disc", "#E8112D", 14, 10, 3)],
    "lv": [("hw", [("#9E3039", 2), (WHITE, 1), ("#9E3039", 2)])],
    "ly": [("hw", [("#E70013", 1), (BLACK, 2), ("#239E46", 1)]), ("crescent", WHITE, 13, 10, 3), ("star", WHITE, 16, 10, 1.3)],
    "lt": [H("#FDB913", "#006A44", "#C1272D")],
    "my": [H("#CC0001", WHITE, "#CC0001", WHITE, "#CC0001", WHITE, "#CC0001"), ("rect", "#010066", 0, 0, 14, 11.4),
           ("crescent", "#FFCC00", 6, 5.7, 4), ("star", "#FFCC00", 10, 5.7, 2)],
    "mx": [V("#006847", WHITE, "#CE1126"), ("disc", "#8C5A2B", 14, 10, 2.5)],
    "md": [V("#0046AE", "#FFD200", "#CC092F"), ("rect", "#B07E3A", 12.5, 7, 3, 6)],
    "mc": [H("#CE1126", WHITE)],
    "mn": [V("#C4272F", "#015197", "#C4272F"), ("rect", "#F9CF02", 3, 5, 3, 10)],
    "ma": [H("#C1272D"), ("star_outline", "#006233", 14, 10, 5)],
    "nl": [H("#AE1C28", WHITE, "#21468B")],
    "nz": [H(NAVY), ("union_canton",), ("star", "#C8102E", 21, 5, 1.5), ("star", "#C8102E", 19, 10, 1.5),
           ("star", "#C8102E", 23, 10, 1.5), ("star", "#C8102E", 21, 15, 1.8)],
    "no": [H("#BA0C2F"), ("nordic", WHITE, 4), ("nordic", "#00205B", 2)],
    "kp": [("hw", [("#024FA2", 3), (WHITE, 1), ("#ED1C27", 12), (WHITE, 1), ("#024FA2", 3)]),
           ("disc", WHITE, 9, 10, 4), ("star", "#ED1C27", 9, 10, 3.5)],
    "pk": [H("#01411C"), ("rect", WHITE, 0, 0, 7, 20), ("crescent", WHITE, 17, 10, 5), ("star", WHITE, 20, 8, 1.6)],
    "pg": [H("#CE1126"), ("tri", BLACK, [(0, 0), (0, 20), (28, 20)]), ("star", WHITE, 6, 14, 1.3),
           ("disc", "#FCD116", 19, 6, 2.5)],
    "py": [H("#D52B1E", WHITE, "#0038A8"), ("ring", "#0038A8", 14, 10, 2)],
    "pe": [V("#D91023", WHITE, "#D91023")],
    "ph": [H("#0038A8", "#CE1126"), ("tri", WHITE, [(0, 0), (14, 10), (0, 20)]), ("disc", "#FCD116", 5, 10, 2)],
    "pl": [H(WHITE, "#DC143C")],
    "pt": [("vw", [("#006600", 2), ("#FF0000", 3)]), ("disc", "#FFCC00", 11, 10, 4), ("disc", "#FF0000", 11, 10, 2.6)],
    "pr": [H("#ED0000", WHITE, "#ED0000", WHITE, "#ED0000"), ("tri", "#0050F0", [(0, 0), (13, 10), (0, 20)]),
           ("star", WHITE, 4.5, 10, 2.5)],
    "ro": [V("#002B7F", "#FCD116", "#CE1126")],
    "ru": [H(WHITE, "#0039A6", "#D52B1E")],
    "rw": [("hw", [("#00A1DE", 2), ("#FAD201", 1), ("#20603D", 1)]), ("disc", "#FAD201", 22, 5, 2.5)],
    "sa": [H("#006C35"), ("rect", WHITE, 6, 7, 16, 3), ("rect", WHITE, 7, 13, 14, 1)],
    "sg": [H("#EF3340", WHITE), ("crescent", WHITE, 6, 5, 3.5), ("star", WHITE, 10, 5, 1)],
    "sk": [H(WHITE, "#0B4EA2", "#EE1C25"), ("shield", 9, 10, 4)],
    "si": [H(WHITE, "#0000FF", "#FF0000"), ("shield_si", 8, 7, 3.5)],
    "za": [H("#E03C31", WHITE, "#007749", WHITE, "#001489"), ("rect", "#007749", 0, 8, 28, 4),
           ("tri", WHITE, [(0, 0), (14, 10), (0, 20)]), ("tri", "#007749", [(0, 2.5), (11, 10), (0, 17.5)]),
           ("tri", BLACK, [(0, 5), (7, 10), (0, 15)])],
    "kr": [H(WHITE), ("taegeuk", 14, 10, 5)],
    "es": [("hw", [("#AA151B", 1), ("#F1BF00", 2), ("#AA151B", 1)]), ("rect", "#AA151B", 6, 8, 3, 4)],
    "sd": [H("#D21034", WHITE, BLACK), ("tri", "#007229", [(0, 0), (11, 10), (0, 20)])],
    "se": [H("#006AA7"), ("nordic", "#FECC00", 4)],
    "ch": [H("#DA291C"), ("rect", WHITE, 12, 4, 4, 12), ("rect", WHITE, 8, 8, 12, 4)],
    "sy": [H("#CE1126", WHITE, BLACK), ("star", "#007A3D", 10, 10, 2), ("star", "#007A3D", 18, 10, 2)],
    "tw": [H("#FE0000"), ("rect", "#000095", 0, 0, 14, 10), ("disc", WHITE, 7, 5, 3)],
    "tj": [("hw", [("#CC0000", 2), (WHITE, 3), ("#006600", 2)]), ("rect", "#F8C300", 12, 8, 4, 3)],
    "th": [("hw", [("#A51931", 1), (WHITE, 1), ("#2D2A4A", 2), (WHITE, 1), ("#A51931", 1)])],
    "tr": [H("#E30A17"), ("crescent", WHITE, 10, 10, 5), ("star", WHITE, 15, 10, 2)],
    "tm": [H("#00843D"), ("rect", "#D22630", 4, 0, 5, 20), ("crescent", WHITE, 14, 6, 3)],
    "ua": [H("#0057B7", "#FFD700")],
    "ae": [H("#00732F", WHITE, BLACK), ("rect", "#FF0000", 0, 0, 7, 20)],
    "gb": [("union",)],
    "uk": [("union",)],
    "en": [("union",)],
    "us": [H(*(["#B22234", WHITE] * 6 + ["#B22234"])), ("rect", "#3C3B6E", 0, 0, 12, 10.8), ("stars_us",)],
    "uy": [H(WHITE, "#0038A8", WHITE, "#0038A8", WHITE, "#0038A8", WHITE, "#0038A8", WHITE),
           ("rect", WHITE, 0, 0, 11, 11), ("disc", "#FCD116", 5.5, 5.5, 3)],
    "uz": [("hw", [("#0099B5", 5), ("#CE1126", 0.4), (WHITE, 5), ("#CE1126", 0.4), ("#1EB53A", 5)]),
           ("crescent", WHITE, 5, 3.5, 2.5)],
    "ve": [H("#FFCC00", "#00247D", "#CF142B"), ("arc_stars", 14, 11, 4)],
    "vn": [H("#DA251D"), ("star", "#FFFF00", 14, 10, 6)],
}

FLAG_ORDER = ("af al dz ao ar am au at az by be bw br bg bf kh cm ca cf td cl zh co hr cu cy cz dk eg ee fi fr "
              "ge de gr el gl hk hn hu in id ir iq ie il it jm jp kz ke kg lv ly lt my mx md mc mn ma nl nz no kp "
              "pk pg py pe ph pl pt pr ro ru rw sa sg sk si za kr es sd se ch sy tw tj th tr tm ua ae gb uk en us "
              "uy uz ve vn").split()
FLAG_TABLE["el"] = FLAG_TABLE["gr"]


def sc(v):
    return v * S


def star_points(cx, cy, r, n=5, inner=0.4, rot=-90):
    pts = []
    for i in range(2 * n):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(rot + i * 180.0 / n)
        pts.append((sc(cx + rr * math.cos(a)), sc(cy + rr * math.sin(a))))
    return pts


def draw_union(d, x0, y0, w, h):
    d.rectangle([sc(x0), sc(y0), sc(x0 + w), sc(y0 + h)], fill=NAVY)
    for width, col in ((w / 5.0, WHITE), (w / 15.0, "#C8102E")):
        d.line([sc(x0), sc(y0), sc(x0 + w), sc(y0 + h)], fill=col, width=int(sc(width)))
        d.line([sc(x0), sc(y0 + h), sc(x0 + w), sc(y0)], fill=col, width=int(sc(width)))
    cw = h / 3.0
    d.rectangle([sc(x0 + w / 2 - cw / 2), sc(y0), sc(x0 + w / 2 + cw / 2), sc(y0 + h)], fill=WHITE)
    d.rectangle([sc(x0), sc(y0 + h / 2 - cw / 2), sc(x0 + w), sc(y0 + h / 2 + cw / 2)], fill=WHITE)
    cw = h / 5.0
    d.rectangle([sc(x0 + w / 2 - cw / 2), sc(y0), sc(x0 + w / 2 + cw / 2), sc(y0 + h)], fill="#C8102E")
    d.rectangle([sc(x0), sc(y0 + h / 2 - cw / 2), sc(x0 + w), sc(y0 + h / 2 + cw / 2)], fill="#C8102E")


def stripes(d, weighted, horizontal, W=28, Hh=20):
    total = sum(wt for _, wt in weighted)
    pos = 0.0
    for col, wt in weighted:
        size = (Hh if horizontal else W) * wt / total
        if horizontal:
            d.rectangle([0, sc(pos), sc(W), sc(pos + size)], fill=col)
        else:
            d.rectangle([sc(pos), 0, sc(pos + size), sc(Hh)], fill=col)
        pos += size


def draw_flag(steps):
    W, Hh = 28, 20
    img = Image.new("RGB", (sc(W), sc(Hh)), WHITE)
    d = ImageDraw.Draw(img)
    for st in steps:
        k = st[0]
        if k == "h":
            stripes(d, [(c, 1) for c in st[1]], True)
        elif k == "v":
            stripes(d, [(c, 1) for c in st[1]], False)
        elif k == "hw":
            stripes(d, st[1], True)
        elif k == "vw":
            stripes(d, st[1], False)
        elif k == "rect":
            _, col, x, y, w, h = st
            d.rectangle([sc(x), sc(y), sc(x + w), sc(y + h)], fill=col)
        elif k == "disc":
            _, col, cx, cy, r = st
            d.ellipse([sc(cx - r), sc(cy - r), sc(cx + r), sc(cy + r)], fill=col)
        elif k == "ellipse":
            _, col, cx, cy, rx, ry = st
            d.ellipse([sc(cx - rx), sc(cy - ry), sc(cx + rx), sc(cy + ry)], fill=col)
        elif k == "ring":
            _, col, cx, cy, r = st
            d.ellipse([sc(cx - r), sc(cy - r), sc(cx + r), sc(cy + r)], outline=col, width=S)
        elif k == "star":
            _, col, cx, cy, r = st
            d.polygon(star_points(cx, cy, r), fill=col)
        elif k == "star_outline":
            _, col, cx, cy, r = st
            d.polygon(star_points(cx, cy, r, inner=0.38), outline=col, width=S)
        elif k == "hexagram":
            _, col, cx, cy, r = st
            for rot in (-90, 90):
                pts = [(sc(cx + r * math.cos(math.radians(rot + i * 120))), sc(cy + r * math.sin(math.radians(rot + i * 120))))
                       for i in range(3)]
                d.polygon(pts, outline=col, width=S)
        elif k == "tri":
            _, col, pts = st
            d.polygon([(sc(x), sc(y)) for x, y in pts], fill=col)
        elif k == "crescent":
            _, col, cx, cy, r = st
            bg = img.getpixel((int(sc(cx + r * 0.9)), int(sc(cy))))
            d.ellipse([sc(cx - r), sc(cy - r), sc(cx + r), sc(cy + r)], fill=col)
            o = r * 0.28
            rr = r * 0.82
            d.ellipse([sc(cx + o - rr), sc(cy - rr), sc(cx + o + rr), sc(cy + rr)], fill=bg)
        elif k == "nordic":
            _, col, t = st
            d.rectangle([sc(9 - t / 2), 0, sc(9 + t / 2), sc(Hh)], fill=col)
            d.rectangle([0, sc(10 - t / 2), sc(W), sc(10 + t / 2)], fill=col)
        elif k == "cross":
            _, col, t = st
            d.rectangle([sc(14 - t / 2), 0, sc(14 + t / 2), sc(Hh)], fill=col)
            d.rectangle([0, sc(10 - t / 2), sc(W), sc(10 + t / 2)], fill=col)
            for cx, cy in ((6, 4.5), (22, 4.5), (6, 15.5), (22, 15.5)):
                d.rectangle([sc(cx - 0.6), sc(cy - 2), sc(cx + 0.6), sc(cy + 2)], fill=col)
                d.rectangle([sc(cx - 2), sc(cy - 0.6), sc(cx + 2), sc(cy + 0.6)], fill=col)
        elif k == "saltire":
            _, col, t = st
            d.line([0, 0, sc(W), sc(Hh)], fill=col, width=int(sc(t)))
            d.line([0, sc(Hh), sc(W), 0], fill=col, width=int(sc(t)))
        elif k == "union":
            draw_union(d, 0, 0, W, Hh)
        elif k == "union_canton":
            draw_union(d, 0, 0, 14, 10)
        elif k == "stars_us":
            for row in range(5):
                for colm in range(6 - row % 2):
                    cx = 1.2 + colm * 2 + (row % 2)
                    cy = 1.2 + row * 2.1
                    d.ellipse([sc(cx - 0.45), sc(cy - 0.45), sc(cx + 0.45), sc(cy + 0.45)], fill=WHITE)
        elif k == "disc_split":
            _, cx, cy, r = st
            d.pieslice([sc(cx - r), sc(cy - r), sc(cx + r), sc(cy + r)], 180, 360, fill="#C8102E")
            d.pieslice([sc(cx - r), sc(cy - r), sc(cx + r), sc(cy + r)], 0, 180, fill=WHITE)
        elif k == "shield":
            _, cx, cy, r = st
            d.polygon([(sc(cx - r), sc(cy - r)), (sc(cx + r), sc(cy - r)), (sc(cx + r), sc(cy + r * 0.4)),
                       (sc(cx), sc(cy + r * 1.3)), (sc(cx - r), sc(cy + r * 0.4))], fill="#EE1C25", outline=WHITE)
            d.rectangle([sc(cx - 0.6), sc(cy - r * 0.8), sc(cx + 0.6), sc(cy + r * 0.6)], fill=WHITE)
            d.rectangle([sc(cx - r * 0.6), sc(cy - r * 0.4), sc(cx + r * 0.6), sc(cy - r * 0.1)], fill=WHITE)
        elif k == "shield_si":
            _, cx, cy, r = st
            d.polygon([(sc(cx - r), sc(cy - r)), (sc(cx + r), sc(cy - r)), (sc(cx + r), sc(cy + r * 0.4)),
                       (sc(cx), sc(cy + r * 1.2)), (sc(cx - r), sc(cy + r * 0.4))], fill="#0000FF", outline="#FF0000")
            d.polygon([(sc(cx - r * 0.7), sc(cy + r * 0.4)), (sc(cx), sc(cy - r * 0.5)), (sc(cx + r * 0.7), sc(cy + r * 0.4))],
                      fill=WHITE)
        elif k == "taegeuk":
            _, cx, cy, r = st
            d.pieslice([sc(cx - r), sc(cy - r), sc(cx + r), sc(cy + r)], 180, 360, fill="#CD2E3A")
            d.pieslice([sc(cx - r), sc(cy - r), sc(cx + r), sc(cy + r)], 0, 180, fill="#0047A0")
            h = r / 2
            d.ellipse([sc(cx - r), sc(cy - h), sc(cx), sc(cy + h)], fill="#CD2E3A")
            d.ellipse([sc(cx), sc(cy - h), sc(cx + r), sc(cy + h)], fill="#0047A0")
            for bx, by in ((5, 4), (23, 4), (5, 16), (23, 16)):
                for i in range(3):
                    d.rectangle([sc(bx - 2), sc(by - 1.5 + i * 1.2), sc(bx + 2), sc(by - 1 + i * 1.2)], fill=BLACK)
        elif k == "arc_stars":
            _, cx, cy, r = st
            for i in range(8):
                a = math.radians(200 + i * 140 / 7.0)
                x, y = cx + r * math.cos(a), cy + r * math.sin(a)
                d.ellipse([sc(x - 0.5), sc(y - 0.5), sc(x + 0.5), sc(y + 0.5)], fill=WHITE)
        else:
            raise SystemExit(f"unknown step {k}")
    # a hairline frame so white flags read on white
    d.rectangle([0, 0, sc(W) - 1, sc(Hh) - 1], outline="#00000033", width=S // 2)
    return img.resize((W, Hh), Image.LANCZOS)


# --- icons before nicks --------------------------------------------------------------------

BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

FAME_COLOURS = ["#A0A4AA", "#8BC34A", "#4CAF50", "#26A69A", "#29B6F6", "#1E88E5", "#3949AB", "#7E57C2",
                "#AB47BC", "#EC407A", "#EF5350", "#FF7043", "#FFA726", "#FFC107"]


def canvas(w, h):
    img = Image.new("RGBA", (sc(w), sc(h)), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def text_center(d, cx, cy, txt, size, fill):
    f = ImageFont.truetype(BOLD, int(sc(size)))
    l, t, r, b = d.textbbox((0, 0), txt, font=f)
    d.text((sc(cx) - (l + r) / 2, sc(cy) - (t + b) / 2), txt, font=f, fill=fill)


def fame_icon(level):
    img, d = canvas(16, 16)
    col = FAME_COLOURS[level]
    if level < 5:
        d.ellipse([sc(0.5), sc(0.5), sc(15.5), sc(15.5)], fill=col, outline="#00000040", width=S // 2)
    elif level < 10:
        pts = [(sc(8 + 7.5 * math.cos(math.radians(-90 + i * 60))), sc(8 + 7.5 * math.sin(math.radians(-90 + i * 60))))
               for i in range(6)]
        d.polygon(pts, fill=col, outline="#00000040")
    else:
        d.polygon(star_points(8, 8.6, 8, inner=0.62), fill=col, outline="#00000050")
    text_center(d, 8, 8.3 if level < 10 else 8.8, str(level), 8.5 if level < 10 else 6.5, WHITE)
    return img.resize((16, 16), Image.LANCZOS)


def crown(w, h, body, jewel, points):
    img, d = canvas(w, h)
    top = 2.5
    xs = [1 + i * (w - 2) / (points - 1) for i in range(points)]
    pts = [(sc(1), sc(h - 3))]
    for i, x in enumerate(xs):
        pts.append((sc(x), sc(top)))
        if i < len(xs) - 1:
            pts.append((sc((x + xs[i + 1]) / 2), sc(h * 0.55)))
    pts.append((sc(w - 1), sc(h - 3)))
    d.polygon(pts, fill=body, outline="#7A5A00", width=S // 2)
    d.rectangle([sc(1), sc(h - 4), sc(w - 1), sc(h - 1)], fill=body, outline="#7A5A00", width=S // 2)
    for x in xs:
        d.ellipse([sc(x - 1.3), sc(top - 1.3), sc(x + 1.3), sc(top + 1.3)], fill=jewel)
    d.ellipse([sc(w / 2 - 1.4), sc(h - 3.9), sc(w / 2 + 1.4), sc(h - 1.1)], fill=jewel)
    return img.resize((w, h), Image.LANCZOS)


def star_strip():
    """Five stars of the grid's rank badge, 20 units each; the badge cuts it to its width."""
    img, d = canvas(100, 20)
    for i in range(5):
        d.polygon(star_points(10 + 20 * i, 10.6, 8.6), fill="#FFC107", outline="#8A5A00", width=S // 2)
    return img.resize((100, 20), Image.LANCZOS)


def shield(fill, mark, mark_fill=WHITE):
    img, d = canvas(16, 16)
    d.polygon([(sc(1.5), sc(1)), (sc(14.5), sc(1)), (sc(14.5), sc(8)), (sc(8), sc(15.5)), (sc(1.5), sc(8))],
              fill=fill, outline="#00000050", width=S // 2)
    text_center(d, 8, 7, mark, 8, mark_fill)
    return img.resize((16, 16), Image.LANCZOS)


def sheriff():
    img, d = canvas(16, 16)
    d.polygon(star_points(8, 8.5, 8, n=6, inner=0.55), fill="#E0A800", outline="#7A5A00", width=S // 2)
    d.ellipse([sc(5), sc(5.5), sc(11), sc(11.5)], fill="#FFD54F", outline="#7A5A00", width=S // 2)
    return img.resize((16, 16), Image.LANCZOS)


def question_white():
    img, d = canvas(16, 16)
    d.ellipse([sc(0.5), sc(0.5), sc(15.5), sc(15.5)], fill="#9E9E9E")
    text_center(d, 8, 8, "?", 11, WHITE)
    return img.resize((16, 16), Image.LANCZOS)


def paw(col):
    img, d = canvas(16, 16)
    d.ellipse([sc(4), sc(7), sc(12), sc(14.5)], fill=col)
    for cx, cy in ((2.8, 6), (6, 2.8), (10, 2.8), (13.2, 6)):
        d.ellipse([sc(cx - 1.8), sc(cy - 2.2), sc(cx + 1.8), sc(cy + 2.2)], fill=col)
    return img.resize((16, 16), Image.LANCZOS)


def cat():
    img, d = canvas(16, 16)
    col = "#FF9800"
    d.polygon([(sc(1.5), sc(1)), (sc(6), sc(5)), (sc(2), sc(8))], fill=col)
    d.polygon([(sc(14.5), sc(1)), (sc(10), sc(5)), (sc(14), sc(8))], fill=col)
    d.ellipse([sc(1.5), sc(3.5), sc(14.5), sc(15)], fill=col)
    d.ellipse([sc(4.5), sc(7.5), sc(6.5), sc(9.5)], fill=BLACK)
    d.ellipse([sc(9.5), sc(7.5), sc(11.5), sc(9.5)], fill=BLACK)
    d.polygon([(sc(7.2), sc(10.5)), (sc(8.8), sc(10.5)), (sc(8), sc(11.6))], fill="#C2185B")
    return img.resize((16, 16), Image.LANCZOS)


def panel():
    """A nine-slice panel: rounded corners, a hairline frame and a soft top light (24 x 24,
    grid 8, 8, 8, 8)."""
    img, d = canvas(24, 24)
    d.rounded_rectangle([0, 0, sc(24) - 1, sc(24) - 1], radius=sc(6), fill="#FFFFFF", outline="#D3D7DC", width=S)
    d.rounded_rectangle([S, S, sc(23) - 1, sc(12)], radius=sc(5), fill="#F7F9FB")
    return img.resize((24, 24), Image.LANCZOS)


def main():
    (ROOT / "pictures" / "ui").mkdir(parents=True, exist_ok=True)
    panel().save(ROOT / "pictures" / "ui" / "panel.png", optimize=True)
    FLAGS.mkdir(parents=True, exist_ok=True)
    ICONS.mkdir(parents=True, exist_ok=True)
    assert len(FLAG_ORDER) == 102, len(FLAG_ORDER)
    for key in FLAG_ORDER:
        draw_flag(FLAG_TABLE[key]).save(FLAGS / f"{key}.png", optimize=True)
    for lvl in range(14):
        fame_icon(lvl).save(ICONS / f"fame_{lvl}.png", optimize=True)
    crown(18, 16, "#F8BBD0", "#E91E63", 3).save(ICONS / "crown_18x16.png", optimize=True)
    crown(18, 16, "#FFC107", "#D32F2F", 5).save(ICONS / "king_18x16.png", optimize=True)
    crown(30, 21, "#FFC107", "#D32F2F", 5).save(ICONS / "king_30x21.png", optimize=True)
    crown(30, 21, "#F8BBD0", "#E91E63", 3).save(ICONS / "queen_30x21.png", optimize=True)
    star_strip().save(ICONS / "star_activ.png", optimize=True)
    shield("#1E88E5", "M").save(ICONS / "chat_moder_perm.png", optimize=True)
    shield("#D32F2F", "A").save(ICONS / "chat_admin.png", optimize=True)
    sheriff().save(ICONS / "chat_moder_sherif.png", optimize=True)
    question_white().save(ICONS / "question_white.png", optimize=True)
    paw("#8D6E63").save(ICONS / "pet_chat_icon.png", optimize=True)
    cat().save(ICONS / "cat_chat_icon.png", optimize=True)
    print("flags:", len(FLAG_ORDER), "icons:", len(list(ICONS.glob("*.png"))))


if __name__ == "__main__":
    main()
