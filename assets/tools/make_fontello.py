#!/usr/bin/python3
"""Builds the icon font "Fontello" (normal and italic) from the drawings below.

Each glyph is a list of closed contours in font units (em 1000, baseline 0, icons drawn in
the box x 50..950, y -75..825). Nested contours alternate fill and hole (even-odd), which
correctDirection() turns into TrueType winding. The drawings are also written as SVG files
to assets/fonts/fontello/ so they can be looked at.

    /usr/bin/python3 assets/tools/make_fontello.py   # needs python3-fontforge

Writes assets/fonts/Fontello.ttf and assets/fonts/Fontello-Italic.ttf (committed, so the
build does not need fontforge).
"""
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "fonts"
CX, CY, R = 500.0, 375.0, 450.0
K = 0.5522847498


def circle(cx, cy, r):
    k = r * K
    return [("M", cx + r, cy),
            ("C", cx + r, cy + k, cx + k, cy + r, cx, cy + r),
            ("C", cx - k, cy + r, cx - r, cy + k, cx - r, cy),
            ("C", cx - r, cy - k, cx - k, cy - r, cx, cy - r),
            ("C", cx + k, cy - r, cx + r, cy - k, cx + r, cy)]


def poly(points):
    c = [("M",) + tuple(points[0])]
    for p in points[1:]:
        c.append(("L",) + tuple(p))
    return c


def rect(x, y, w, h):
    return poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])


def rrect(x, y, w, h, r):
    k = r * (1 - K)
    return [("M", x + r, y), ("L", x + w - r, y),
            ("C", x + w - k, y, x + w, y + k, x + w, y + r), ("L", x + w, y + h - r),
            ("C", x + w, y + h - k, x + w - k, y + h, x + w - r, y + h), ("L", x + r, y + h),
            ("C", x + k, y + h, x, y + h - k, x, y + h - r), ("L", x, y + r),
            ("C", x, y + k, x + k, y, x + r, y)]


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def arc_band(cx, cy, r1, r2, a0, a1, steps=24):
    """A thick arc from angle a0 to a1 (degrees, counter-clockwise), radii r1 < r2."""
    outer = [polar(cx, cy, r2, a0 + (a1 - a0) * i / steps) for i in range(steps + 1)]
    inner = [polar(cx, cy, r1, a1 - (a1 - a0) * i / steps) for i in range(steps + 1)]
    return poly(outer + inner)


def rotated_rect(cx, cy, w, h, deg):
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    pts = []
    for dx, dy in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)):
        pts.append((cx + dx * ca - dy * sa, cy + dx * sa + dy * ca))
    return poly(pts)


def star(cx, cy, ro, ri, n=5, rot=90):
    pts = []
    for i in range(2 * n):
        pts.append(polar(cx, cy, ro if i % 2 == 0 else ri, rot + i * 180.0 / n))
    return poly(pts)


# --- the drawings -------------------------------------------------------------------------

def g_cross():
    t = 70
    c, d = CX, CY
    s = 330
    pts = [(c - s, d - s + t), (c - s + t, d - s), (c, d - t), (c + s - t, d - s), (c + s, d - s + t),
           (c + t, d), (c + s, d + s - t), (c + s - t, d + s), (c, d + t), (c - s + t, d + s),
           (c - s, d + s - t), (c - t, d)]
    return [poly(pts)]


def g_search():
    return [circle(420, 455, 330), circle(420, 455, 235), rotated_rect(745, 105, 120, 360, 45)]


def g_cog():
    pts = []
    teeth = 8
    for i in range(teeth * 4):
        a = i * 360.0 / (teeth * 4) + 360.0 / (teeth * 8)
        r = 440 if (i % 4) in (0, 1) else 330
        pts.append(polar(CX, CY, r, a))
    return [poly(pts), circle(CX, CY, 150)]


def g_camera():
    return [rrect(60, 130, 600, 490, 70), poly([(700, 330), (940, 160), (940, 590), (700, 420)])]


def g_eye():
    top, bottom = 700, 50
    return [[("M", 50, CY), ("C", 200, top, 800, top, 950, CY), ("C", 800, bottom, 200, bottom, 50, CY)],
            circle(CX, CY, 210), circle(CX, CY, 110)]


def g_smile():
    return [circle(CX, CY, 450), circle(CX, CY, 380), circle(360, 480, 60), circle(640, 480, 60),
            arc_band(CX, 370, 190, 250, 200, 340)]


def g_fullscreen():
    t, L = 90, 300
    out = []
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        x0 = CX - sx * 420
        y0 = CY - sy * 420
        pts = [(x0, y0), (x0 + sx * L, y0), (x0 + sx * L, y0 + sy * t), (x0 + sx * t, y0 + sy * t),
               (x0 + sx * t, y0 + sy * L), (x0, y0 + sy * L)]
        out.append(poly(pts))
    return out


def g_lock():
    return [rrect(130, -60, 740, 500, 60), arc_band(CX, 440, 190, 280, 0, 180), circle(CX, 190, 70)]


def g_heart():
    return [[("M", 500, -50),
             ("C", 300, 120, 60, 280, 60, 520),
             ("C", 60, 700, 200, 800, 320, 800),
             ("C", 420, 800, 480, 740, 500, 680),
             ("C", 520, 740, 580, 800, 680, 800),
             ("C", 800, 800, 940, 700, 940, 520),
             ("C", 940, 280, 700, 120, 500, -50)]]


def g_arrow_down():
    return [poly([(150, 560), (850, 560), (500, 170)])]


def g_fame():
    # a flame
    return [[("M", 500, -70),
             ("C", 260, -70, 130, 90, 130, 300),
             ("C", 130, 520, 330, 600, 390, 830),
             ("C", 470, 700, 470, 600, 440, 520),
             ("C", 560, 600, 640, 700, 640, 830),
             ("C", 800, 680, 870, 500, 870, 300),
             ("C", 870, 90, 740, -70, 500, -70)],
            [("M", 500, 20),
             ("C", 390, 20, 330, 100, 330, 200),
             ("C", 330, 320, 440, 360, 480, 470),
             ("C", 580, 380, 670, 310, 670, 200),
             ("C", 670, 100, 610, 20, 500, 20)]]


def g_question():
    return [circle(CX, CY, 450), arc_band(CX, 500, 90, 180, -60, 200), rect(455, 250, 90, 170),
            circle(CX, 130, 60)]


def g_gift():
    return [rect(110, -60, 340, 440), rect(550, -60, 340, 440), rect(60, 420, 390, 170),
            rect(550, 420, 390, 170), poly([(450, 600), (260, 800), (200, 700), (420, 600)]),
            poly([(550, 600), (740, 800), (800, 700), (580, 600)])]


def g_envelope():
    return [rect(50, 50, 900, 650), poly([(140, 640), (860, 640), (500, 330)]),
            poly([(110, 100), (110, 560), (380, 330)]), poly([(890, 100), (890, 560), (620, 330)]),
            poly([(160, 100), (840, 100), (560, 310), (500, 260), (440, 310)])]


def g_coin():
    return [circle(CX, CY, 450), circle(CX, CY, 370), circle(CX, CY, 300),
            poly([(420, 220), (580, 220), (580, 530), (420, 530)])]


def g_star():
    return [star(CX, 360, 470, 190)]


def g_rec():
    # a rosette on two ribbons: a recommendation
    left = poly([(300, 320), (420, 300), (330, -60), (255, 40), (150, 10)])
    right = poly([(700, 320), (580, 300), (670, -60), (745, 40), (850, 10)])
    return [circle(CX, 520, 300), circle(CX, 520, 210), star(CX, 520, 170, 75), left, right]


def g_play():
    return [poly([(170, -60), (880, CY), (170, 810)])]


def g_pause():
    return [rect(170, -40, 230, 830), rect(600, -40, 230, 830)]


def g_replay():
    band = arc_band(CX, CY, 300, 420, 110, 410, 36)
    head = poly([polar(CX, CY, 220, 111), polar(CX, CY, 500, 111), polar(CX, CY, 360, 70)])
    return [band, head]


def g_pro():
    # a rounded badge with the letter P cut out of it
    badge = rrect(60, -20, 880, 790, 130)
    bowl_out = [polar(560, 475, 175, a) for a in range(-90, 91, 10)]
    p_hole = poly([(330, 120), (430, 120), (430, 300)] + bowl_out + [(330, 650)])
    bowl_in = [polar(545, 475, 85, a) for a in range(-90, 91, 15)]
    counter = poly([(430, 390)] + bowl_in + [(430, 560)])
    return [badge, p_hole, counter]


def g_warning():
    return [poly([(500, 820), (960, -40), (40, -40)]), poly([(455, 580), (545, 580), (525, 200), (475, 200)]),
            circle(CX, 80, 55)]


def g_share():
    return [poly([(560, 800), (950, 460), (560, 120), (560, 310), (300, 310), (120, 180), (160, 420),
                  (320, 600), (560, 600)])]


def g_wand():
    return [rotated_rect(380, 250, 110, 640, -45), star(760, 630, 190, 80, rot=90)]


def g_ban():
    return [circle(CX, CY, 450), circle(CX, CY, 350), rotated_rect(CX, CY, 95, 690, 45)]


def g_broadcast():
    return [circle(CX, CY, 120), arc_band(CX, CY, 210, 290, 120, 240), arc_band(CX, CY, 210, 290, -60, 60),
            arc_band(CX, CY, 360, 440, 125, 235), arc_band(CX, CY, 360, 440, -55, 55)]


def g_dots():
    return [circle(180, CY, 100), circle(500, CY, 100), circle(820, CY, 100)]


def g_user():
    return [circle(CX, 590, 210), [("M", 80, -60), ("C", 80, 250, 250, 360, 500, 360),
                                     ("C", 750, 360, 920, 250, 920, -60)]]


def g_check():
    return [poly([(60, 380), (180, 500), (390, 290), (820, 720), (940, 600), (390, 50)])]


def g_plus():
    t = 60
    return [poly([(CX - t, 60), (CX + t, 60), (CX + t, CY - t), (940, CY - t), (940, CY + t), (CX + t, CY + t),
                  (CX + t, 690), (CX - t, 690), (CX - t, CY + t), (60, CY + t), (60, CY - t), (CX - t, CY - t)])]


def g_volume():
    return [poly([(60, 230), (250, 230), (500, 20), (500, 730), (250, 520), (60, 520)]),
            arc_band(560, CY, 160, 230, -50, 50), arc_band(560, CY, 300, 370, -50, 50)]


# Code points are fixed by the callers; the meaning is what the glyph shows.
GLYPHS = [
    (0xE800, "cross", g_cross),          # close cross
    (0xE801, "search", g_search),
    (0xE802, "cog", g_cog),              # settings
    (0xE803, "camera", g_camera),        # camera link button of the chat input
    (0xE804, "eye", g_eye),              # before watch and show links
    (0xE805, "smile", g_smile),          # smiles button
    (0xE806, "fullscreen", g_fullscreen),
    (0xE807, "lock", g_lock),            # room lock
    (0xE808, "heart", g_heart),          # fan
    (0xE809, "arrow_down", g_arrow_down),  # selection arrow
    (0xE80A, "warning", g_warning),      # complaint
    (0xE80B, "share", g_share),
    (0xE80C, "wand", g_wand),            # effects
    (0xE80D, "ban", g_ban),              # ban mark
    (0xE80E, "broadcast", g_broadcast),  # broadcast mark
    (0xE80F, "fame", g_fame),            # fame
    (0xE810, "dots", g_dots),            # settings of a chat line
    (0xE811, "user", g_user),
    (0xE812, "check", g_check),
    (0xE813, "plus", g_plus),
    (0xE814, "volume", g_volume),
    (0xE818, "question", g_question),    # quiz question
    (0xE81B, "gift", g_gift),            # before a gift link
    (0xE81C, "envelope", g_envelope),    # letter notice
    (0xE823, "coin", g_coin),
    (0xE82A, "star", g_star),
    (0xE82C, "rec", g_rec),              # recommendations
    (0xE83C, "play", g_play),            # shown while paused
    (0xE83D, "pause", g_pause),          # shown while playing
    (0xE840, "replay", g_replay),        # shown when complete
    (0xE843, "pro", g_pro),              # PRO mark after a nick
]


def svg_of(contours):
    d = []
    for c in contours:
        for seg in c:
            op, *v = seg
            pts = " ".join(f"{v[i]:.1f},{825 - v[i + 1]:.1f}" for i in range(0, len(v), 2))
            d.append(f"{op}{pts}")
        d.append("Z")
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000">'
            f'<path fill-rule="evenodd" d="{" ".join(d)}"/></svg>\n')


def draw(glyph, contours):
    pen = glyph.glyphPen()
    for c in contours:
        for seg in c:
            op, *v = seg
            if op == "M":
                pen.moveTo((round(v[0]), round(v[1])))
            elif op == "L":
                pen.lineTo((round(v[0]), round(v[1])))
            else:
                pen.curveTo((round(v[0]), round(v[1])), (round(v[2]), round(v[3])), (round(v[4]), round(v[5])))
        pen.closePath()
    pen = None


def build(italic):
    import fontforge
    import psMat
    f = fontforge.font()
    f.encoding = "UnicodeFull"
    f.em = 1000
    f.ascent, f.descent = 850, 150
    f.familyname = "Fontello"
    f.fontname = "Fontello-Italic" if italic else "Fontello"
    f.fullname = "Fontello Italic" if italic else "Fontello"
    f.weight = "Regular"
    f.italicangle = -12 if italic else 0
    f.copyright = "Drawn for this client; free to use with it."
    f.appendSFNTName("English (US)", "SubFamily", "Italic" if italic else "Regular")
    f.os2_weight = 400
    if italic:
        f.macstyle = 2
        f.os2_stylemap = 1
    space = f.createChar(0x20, "space")
    space.width = 300
    for code, name, fn in GLYPHS:
        g = f.createChar(code, name)
        draw(g, fn())
        g.correctDirection()
        if italic:
            g.transform(psMat.skew(math.radians(12)))
        g.width = 1000
    for g in f.glyphs():
        g.round()
    path = OUT / ("Fontello-Italic.ttf" if italic else "Fontello.ttf")
    f.generate(str(path))
    f.close()
    return path


def main():
    svgdir = OUT / "fontello"
    svgdir.mkdir(parents=True, exist_ok=True)
    for code, name, fn in GLYPHS:
        (svgdir / f"{code:04x}-{name}.svg").write_text(svg_of(fn()))
    if "--svg-only" in sys.argv:
        return
    for italic in (False, True):
        print("wrote", build(italic))


if __name__ == "__main__":
    main()
