#!/usr/bin/python3
"""Draws the legion emblem frames and the rank stars. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_legion_pictures.py

Writes assets/pictures/legions/<name>.png: the frames "studio_000" to "studio_005" (44 x 44)
and "studio_000_l" to "studio_005_l" (90 x 90), one per rank 1 to 5 and the owner's (6), a
ring whose metal and pips tell the rank, transparent inside the ellipse the emblem shows
through (a ninth of the side in from the edge); and the stars "star_activ" (lit) and
"star_passiv" (unlit), 16 x 16. Everything is drawn at four times the size and scaled down.
"""
import math
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "pictures" / "legions"
S = 4

# Rank 1 to 5 and the owner: ring colour, its dark edge, its light inner line.
METALS = [
    ("#B87333", "#7A4A1E", "#E3A878"),  # bronze
    ("#B8BEC6", "#6E757D", "#ECF0F4"),  # silver
    ("#F2C230", "#A37C0A", "#FFE98A"),  # gold
    ("#7E57C2", "#4A2F80", "#C5B0EE"),  # amethyst
    ("#D03B4B", "#7F1A26", "#F4A0A9"),  # ruby
    ("#2E2E2E", "#000000", "#F2C230"),  # the owner's black and gold
]


def star_points(cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def frame(rank, side):
    big = side * S
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    fill, dark, light = METALS[rank - 1]
    inset = big / 9
    # The ring: the outer disc less the inner ellipse, which stays transparent.
    d.ellipse([S, S, big - S, big - S], fill=fill, outline=dark, width=max(S, big // 40))
    d.ellipse([inset - S, inset - S, big - inset + S, big - inset + S], outline=light, width=max(S, big // 60))
    hole = Image.new("L", (big, big), 0)
    ImageDraw.Draw(hole).ellipse([inset, inset, big - inset, big - inset], fill=255)
    img.paste((0, 0, 0, 0), (0, 0), hole)
    # Pips on the lower ring: one star per rank, a crown for the owner.
    ring = big / 2 - inset / 2 - S / 2
    if rank == 6:
        cx, cy, w = big / 2, big - inset / 2 - S, inset * 0.85
        crown = [(cx - w, cy + w * 0.45), (cx - w, cy - w * 0.35), (cx - w * 0.5, cy + w * 0.05), (cx, cy - w * 0.6),
                 (cx + w * 0.5, cy + w * 0.05), (cx + w, cy - w * 0.35), (cx + w, cy + w * 0.45)]
        d.polygon(crown, fill=light, outline=dark)
    else:
        spread = math.radians(14 if side < 60 else 11)
        for i in range(rank):
            a = math.pi / 2 + (i - (rank - 1) / 2) * spread
            cx = big / 2 + ring * math.cos(a)
            cy = big / 2 + ring * math.sin(a)
            r = inset * 0.55
            d.polygon(star_points(cx, cy, r, r * 0.45), fill=light, outline=dark)
    return img.resize((side, side), Image.LANCZOS)


def star(lit):
    big = 16 * S
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    pts = star_points(big / 2, big / 2 + S / 2, big / 2 - S / 2, big / 4.6)
    if lit:
        d.polygon(pts, fill="#FFC940", outline="#B8860B")
    else:
        d.polygon(pts, fill="#D9D9D9", outline="#A6A6A6")
    return img.resize((16, 16), Image.LANCZOS)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for rank in range(1, 7):
        frame(rank, 44).save(OUT / f"studio_00{rank - 1}.png")
        frame(rank, 90).save(OUT / f"studio_00{rank - 1}_l.png")
    star(True).save(OUT / "star_activ.png")
    star(False).save(OUT / "star_passiv.png")


if __name__ == "__main__":
    main()
