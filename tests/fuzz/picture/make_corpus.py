#!/usr/bin/env python3
"""Writes the seed corpus of the picture fuzz target: small hand-assembled JPEG, PNG and GIF
files, among them the hostile shapes the decoder must refuse (a progressive JPEG of many
scans, a GIF whose frame outgrows its screen, headers far beyond the size limits)."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def seg(marker, body):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body


def bits_to_bytes(bits):
    bits += "1" * (-len(bits) % 8)  # pad with ones
    out = bytearray()
    for i in range(0, len(bits), 8):
        b = int(bits[i:i + 8], 2)
        out.append(b)
        if b == 0xFF:
            out.append(0)  # byte stuffing
    return bytes(out)


DQT = seg(0xDB, b"\x00" + b"\x01" * 64)
# One code of one bit per table: DC category 0, AC end of block.
DHT = seg(0xC4, b"\x00" + b"\x01" + b"\x00" * 15 + b"\x00") + seg(0xC4, b"\x10" + b"\x01" + b"\x00" * 15 + b"\x00")


def sof(marker, w, h):
    return seg(marker, b"\x08" + struct.pack(">HH", h, w) + b"\x01\x01\x11\x00")


def sos(ss, se, ahal):
    return seg(0xDA, b"\x01\x01\x00" + bytes([ss, se, ahal]))


def blocks(w, h):
    return ((w + 7) // 8) * ((h + 7) // 8)


def baseline(w, h, marker=0xC0):
    data = bits_to_bytes("00" * blocks(w, h))
    return b"\xff\xd8" + DQT + sof(marker, w, h) + DHT + sos(0, 63, 0) + data + b"\xff\xd9"


def progressive(w, h, scans):
    # The DC scan again and again: libjpeg only warns of the bogus progression and reads on.
    scan = sos(0, 0, 0) + bits_to_bytes("0" * blocks(w, h))
    return b"\xff\xd8" + DQT + sof(0xC2, w, h) + DHT + scan * scans + b"\xff\xd9"


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(w, h, rows=None):
    if rows is None:
        rows = b"".join(b"\x00" + b"\x80" * w for _ in range(h))
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)  # 8-bit grey
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def gif_outgrowing(frame_w, frame_h):
    # A 1 x 1 screen whose one frame is far larger: 35 bytes.
    return (b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
            + b"\x2c" + struct.pack("<HHHHB", 0, 0, frame_w, frame_h, 0) + b"\x02\x02\x44\x01\x00\x3b")


SEEDS = {
    "jpeg_baseline_16x8.jpg": baseline(16, 8),
    "jpeg_extended_8x8.jpg": baseline(8, 8, 0xC1),
    "jpeg_progressive_3_scans.jpg": progressive(16, 16, 3),
    "jpeg_progressive_5000_scans.jpg": progressive(64, 64, 5000),
    "jpeg_header_5000x5000.jpg": baseline(5000, 5000)[:400],
    "jpeg_arithmetic.jpg": baseline(8, 8, 0xC9),
    "jpeg_height_from_dnl.jpg": baseline(8, 0),
    "jpeg_scan_before_frame.jpg": b"\xff\xd8" + DQT + DHT + sos(0, 63, 0) + b"\x3f" + sof(0xC0, 8, 8) + b"\xff\xd9",
    "jpeg_two_frames.jpg": b"\xff\xd8" + DQT + sof(0xC0, 8, 8) + sof(0xC0, 4000, 4000) + DHT + sos(0, 63, 0) + b"\x3f\xff\xd9",
    "jpeg_cut_in_segment.jpg": baseline(8, 8)[:30],
    "png_grey_3x2.png": png(3, 2),
    "png_header_20000x20000.png": png(20000, 20000, b"\x00" * 16),
    "png_zero_width.png": png(0, 4, b""),
    "gif_frame_outgrows_screen.gif": gif_outgrowing(7000, 7000),
    "bmp_tiny.bmp": b"BM" + b"\x00" * 52,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
