"""The pen the picture scripts draw with: coordinates in picture pixels on a layer S times the
picture's size, scaled down when done, so edges are smooth. A script sets its own ink (the
colour of lines and arcs given none) in a subclass.
"""
from PIL import Image, ImageDraw

S = 4  # supersampling
_OWN_INK = object()  # a line or arc given no colour takes the pen's ink


class Pen:
    """Drawing in picture pixels on a supersampled layer."""

    ink = (0, 0, 0, 255)

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def _b(self, x0, y0, x1, y1):
        return [x0 * S, y0 * S, x1 * S, y1 * S]

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=1.0):
        self.d.ellipse(self._b(cx - rx, cy - ry, cx + rx, cy + ry), fill=fill, outline=outline,
                       width=max(1, int(width * S)))

    def circle(self, cx, cy, r, fill=None, outline=None, width=1.0):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0, radius=0):
        if radius:
            self.d.rounded_rectangle(self._b(x0, y0, x1, y1), radius=radius * S, fill=fill, outline=outline,
                                     width=max(1, int(width * S)))
        else:
            self.d.rectangle(self._b(x0, y0, x1, y1), fill=fill, outline=outline, width=max(1, int(width * S)))

    def poly(self, pts, fill=None, outline=None, width=1.0):
        p = [(x * S, y * S) for x, y in pts]
        self.d.polygon(p, fill=fill)
        if outline:
            self.d.line(p + [p[0]], fill=outline, width=max(1, int(width * S)), joint="curve")

    def line(self, pts, fill=_OWN_INK, width=1.0):
        fill = self.ink if fill is _OWN_INK else fill
        self.d.line([(x * S, y * S) for x, y in pts], fill=fill, width=max(1, int(width * S)), joint="curve")

    def arc(self, cx, cy, rx, ry, start, end, fill=_OWN_INK, width=1.0):
        fill = self.ink if fill is _OWN_INK else fill
        self.d.arc(self._b(cx - rx, cy - ry, cx + rx, cy + ry), start, end, fill=fill, width=max(1, int(width * S)))

    def chord(self, cx, cy, rx, ry, start, end, fill):
        self.d.chord(self._b(cx - rx, cy - ry, cx + rx, cy + ry), start, end, fill=fill)

    def paste(self, other, dx=0, dy=0, angle=0.0, scale=1.0):
        layer = other.img
        if scale != 1.0:
            layer = layer.resize((max(1, int(layer.width * scale)), max(1, int(layer.height * scale))), Image.LANCZOS)
        if angle:
            layer = layer.rotate(angle, resample=Image.BICUBIC, expand=False)
        ox = int((self.w * S - layer.width) / 2 + dx * S)
        oy = int((self.h * S - layer.height) / 2 + dy * S)
        self.img.alpha_composite(layer, (max(0, ox), max(0, oy)),
                                 (max(0, -ox), max(0, -oy)))

    def done(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)
