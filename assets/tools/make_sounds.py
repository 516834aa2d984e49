#!/usr/bin/env python3
"""Synthesises the client's short sounds: the button click and the private and public
message signals. 44.1 kHz, 16-bit mono WAV.

    python3 assets/tools/make_sounds.py

Writes assets/sounds/click.wav, private_message.wav and public_message.wav.
"""
import math
import pathlib
import random
import struct
import wave

RATE = 44100
OUT = pathlib.Path(__file__).resolve().parents[1] / "sounds"


def write(name, samples):
    OUT.mkdir(parents=True, exist_ok=True)
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = 0.7 / peak
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * gain)) * 32767)) for s in samples))


def tone(freq, dur, decay, start=0.0, attack=0.004, harmonics=((1, 1.0),)):
    n = int(dur * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * math.exp(-t * decay)
        v = sum(a * math.sin(2 * math.pi * freq * h * t + start) for h, a in harmonics)
        out.append(v * env)
    return out


def mix(*parts):
    length = max(off + len(p) for off, p in parts)
    out = [0.0] * length
    for off, p in parts:
        for i, v in enumerate(p):
            out[off + i] += v
    return out


def click():
    rnd = random.Random(7)
    n = int(0.025 * RATE)
    noise = [rnd.uniform(-1, 1) * math.exp(-i / RATE * 400) for i in range(n)]
    body = tone(2400, 0.025, 260, harmonics=((1, 1.0), (2.01, 0.3)))
    return [a * 0.35 + b for a, b in zip(noise, body)]


def private_message():
    # two rising bell notes: the message is for you
    h = ((1, 1.0), (2, 0.35), (3.01, 0.12))
    a = tone(880.0, 0.35, 9, harmonics=h)
    b = tone(1318.5, 0.45, 7, harmonics=h)
    return mix((0, a), (int(0.12 * RATE), b))


def public_message():
    # one soft short drop
    return tone(660.0, 0.18, 22, harmonics=((1, 1.0), (2, 0.2)))


if __name__ == "__main__":
    write("click.wav", click())
    write("private_message.wav", private_message())
    write("public_message.wav", public_message())
    print("wrote", sorted(p.name for p in OUT.glob("*.wav")))
