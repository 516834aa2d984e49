#!/usr/bin/python3
"""Draws the achievement icons, the progress gauge and its frame. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_achievement_pictures.py

Writes assets/pictures/achievements/<name>.png, 100 x 100 each: "leaf" (the level card);
"thumb_1"-"4" (likes given), "like_1"-"4" (likes received), "time_1"-"4" (minutes on air),
"gifts_1"-"4" (coins on presents), "ban_1"-"4" (bans), "prison_break_01"-"05" (bail; 05 is
the weekly top), "gift_collector_01"-"05" (presents received; 05 is the weekly top),
"punish_0"-"4" (penalties), and the weekly-top cups "wt_01", "wt_03"-"wt_07". A level's ring
is bronze, silver, gold, platinum, then ruby, with as many pips as the level. Also "gauge"
(the gauge's fill, 200 x 10) and "gauge_frame" (its frame, 224 x 14). Everything is drawn at
four times the size and scaled down, so edges are smooth.
"""
import math
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "achievements"
S = 4
N = 100
RINGS = ["#B0703A", "#A9B0BA", "#E3B21C", "#7FC8E8", "#C2185B"]
GOLD = "#E3B21C"


def canvas(w=N, h=N):
    img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def save(img, name, w=N, h=N):
    img.resize((w, h), Image.LANCZOS).save(OUT / f"{name}.png")


def p(*xy):
    return [v * S for v in xy]


def badge(d, fill, ring, pips):
    d.ellipse(p(4, 4, 96, 96), fill=ring)
    d.ellipse(p(11, 11, 89, 89), fill=fill)
    for i in range(pips):
        cx = 50 + (i - (pips - 1) / 2) * 11
        d.ellipse(p(cx - 4, 80, cx + 4, 88), fill="#FFFFFF", outline=ring, width=S)


def thumb(d):
    d.rounded_rectangle(p(30, 46, 40, 74), radius=2 * S, fill="#FFFFFF")
    d.rounded_rectangle(p(42, 44, 70, 74), radius=5 * S, fill="#FFFFFF")
    d.polygon(p(44, 46, 52, 24, 58, 26, 56, 46), fill="#FFFFFF")


def heart(d, color="#FFFFFF"):
    d.ellipse(p(28, 30, 52, 54), fill=color)
    d.ellipse(p(48, 30, 72, 54), fill=color)
    d.polygon(p(29, 46, 71, 46, 50, 72), fill=color)


def clock(d):
    d.ellipse(p(26, 24, 74, 72), fill="#FFFFFF")
    d.line(p(50, 48, 50, 31), fill="#20756E", width=4 * S)
    d.line(p(50, 48, 63, 55), fill="#20756E", width=4 * S)
    d.ellipse(p(47, 45, 53, 51), fill="#20756E")


def gift(d, box="#FFFFFF", ribbon="#7B3FA0", x=0, y=0, k=1.0):
    def q(*xy):
        return [(v * k + (x if i % 2 == 0 else y)) * S for i, v in enumerate(xy)]
    d.rectangle(q(28, 42, 72, 72), fill=box)
    d.rectangle(q(25, 34, 75, 44), fill=box)
    d.rectangle(q(46, 34, 54, 72), fill=ribbon)
    d.ellipse(q(36, 24, 50, 36), outline=box, width=3 * S)
    d.ellipse(q(50, 24, 64, 36), outline=box, width=3 * S)


def ban(d):
    d.ellipse(p(26, 24, 74, 72), outline="#FFFFFF", width=7 * S)
    d.line(p(34, 32, 66, 64), fill="#FFFFFF", width=7 * S)


def bars(d):
    d.rectangle(p(26, 26, 74, 30), fill="#FFFFFF")
    d.rectangle(p(26, 68, 74, 72), fill="#FFFFFF")
    for i, x in enumerate((32, 44, 56, 68)):
        if i == 2:  # the bent bar of the escape
            d.line(p(x, 30, x + 8, 46, x, 68), fill="#FFFFFF", width=4 * S, joint="curve")
        else:
            d.line(p(x, 30, x, 68), fill="#FFFFFF", width=4 * S)


def gavel(d):
    d.polygon(p(30, 40, 48, 22, 60, 34, 42, 52), fill="#FFFFFF")
    d.line(p(50, 42, 72, 66), fill="#FFFFFF", width=6 * S)
    d.rectangle(p(26, 66, 52, 72), fill="#FFFFFF")


def cup(d, glyph):
    d.pieslice(p(30, 10, 70, 60), 0, 180, fill="#FFFFFF")
    d.rectangle(p(46, 58, 54, 68), fill="#FFFFFF")
    d.rectangle(p(38, 66, 62, 72), fill="#FFFFFF")
    d.arc(p(22, 28, 38, 46), 90, 270, fill="#FFFFFF", width=3 * S)
    d.arc(p(62, 28, 78, 46), 270, 90, fill="#FFFFFF", width=3 * S)
    d.ellipse(p(43, 36, 57, 50), fill=glyph)


def leaf():
    img, d = canvas()
    badge(d, "#4CAF50", "#2E7D32", 0)
    d.chord(p(28, 22, 78, 72), 100, 350, fill="#FFFFFF")
    d.line(p(32, 72, 64, 36), fill="#2E7D32", width=3 * S)
    return img


def icon(fill, ring, pips, draw):
    img, d = canvas()
    badge(d, fill, ring, pips)
    draw(d)
    return img


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    save(leaf(), "leaf")
    families = [
        ("thumb_{}", "#2F7FD6", thumb),
        ("like_{}", "#E0457B", heart),
        ("time_{}", "#20A398", clock),
        ("gifts_{}", "#8E4EC6", gift),
        ("ban_{}", "#D83A2E", ban),
        ("prison_break_0{}", "#6D6F78", bars),
        ("gift_collector_0{}", "#F08A24", lambda d: (gift(d, x=-10, y=6, k=0.7), gift(d, x=18, y=4, k=0.7))),
    ]
    for pattern, fill, draw in families:
        for n in range(1, 5):
            save(icon(fill, RINGS[n - 1], n, draw), pattern.format(n))
    for n in range(5):
        save(icon("#7A2232", RINGS[n], n + 1, gavel), f"punish_{n}")
    # Weekly tops: a gold ring without pips.
    save(icon("#6D6F78", GOLD, 0, bars), "prison_break_05")
    save(icon("#F08A24", GOLD, 0, lambda d: (gift(d, x=-10, y=6, k=0.7), gift(d, x=18, y=4, k=0.7))),
         "gift_collector_05")
    for n, fill in ((1, "#7A2232"), (3, "#20A398"), (4, "#8E4EC6"), (5, "#D83A2E"), (6, "#E0457B"), (7, "#2F7FD6")):
        save(icon(fill, GOLD, 0, lambda d, f=fill: cup(d, f)), f"wt_0{n}")
    img, d = canvas(200, 10)
    for x in range(200 * S):
        t = x / (200 * S)
        c = (int(240 - 60 * t), int(160 + 40 * t), int(40 + 20 * t), 255)
        d.line([(x, 0), (x, 10 * S)], fill=c)
    save(img, "gauge", 200, 10)
    img, d = canvas(224, 14)
    d.rounded_rectangle(p(0, 0, 223, 13), radius=6 * S, fill="#ECEEF1", outline="#B9BDC4", width=S)
    save(img, "gauge_frame", 224, 14)


if __name__ == "__main__":
    main()
