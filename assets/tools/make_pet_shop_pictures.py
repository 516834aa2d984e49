#!/usr/bin/python3
"""Draws the pictures of the pet shop's views. Needs python3-pil.

    /usr/bin/python3 assets/tools/make_pet_shop_pictures.py

Run after make_pet_pictures.py (it draws with that script's cat and rewrites the manifest).
Writes into assets/pictures/pets/ and adds its entries to that folder's manifest.json:

- my_pets_empty_cat, the own pets page's empty state: a crying cat sobbing over a puddle of
  its tears, 160 x 140, 16 frames.
"""
import json
import math
import pathlib
import sys

from PIL import Image

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_pet_pictures as pets  # noqa: E402

W, H, N, MS = 160, 140, 16, 90


def tears(p, cx, hy, fr, n, t):
    # Two streams each side, falling faster than the small clip's.
    for j in range(3):
        for sx in (-1, 1):
            pets.tear(p, cx + sx * 9, hy + 4 + (fr * 3 + j * 6) % 20, 2.4)


def empty_cat(fr):
    t = fr / N * 2 * math.pi
    sob = abs(math.sin(t * 2))
    frame = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    puddle = pets.Pen(W, 24)
    spread = 34 + fr * 0.6
    puddle.ellipse(W / 2, 12, spread, 6, (90, 170, 240, 150))
    puddle.ellipse(W / 2 - 8, 11, spread * 0.5, 3, (200, 230, 255, 160))
    frame.alpha_composite(puddle.done(), (0, H - 30))
    cat = pets.cat(fr, N, t, "sad", "frown", body=(140, 140, 155, 255), extra=tears, lift=sob * 3,
                   sway=math.sin(t))
    frame.alpha_composite(cat.resize((120, 120), Image.LANCZOS), ((W - 120) // 2, H - 128))
    return frame


def main():
    out = pets.OUT
    out.mkdir(parents=True, exist_ok=True)
    strip = Image.new("RGBA", (W * N, H), (0, 0, 0, 0))
    for fr in range(N):
        strip.paste(empty_cat(fr), (fr * W, 0))
    strip.save(out / "my_pets_empty_cat.png", optimize=True)
    path = out / "manifest.json"
    manifest = json.loads(path.read_text()) if path.exists() else {}
    manifest["my_pets_empty_cat"] = {"w": W, "h": H, "frames": N, "ms": MS}
    path.write_text(json.dumps(manifest, indent=1, sort_keys=True) + "\n")


if __name__ == "__main__":
    main()
