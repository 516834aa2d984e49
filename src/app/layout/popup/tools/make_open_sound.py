#!/usr/bin/env python3
"""Writes the popup's opening sound: a soft rising two-note chime, 0.18 s, 22050 Hz mono."""
import math, struct, sys, wave

out = sys.argv[1] if len(sys.argv) > 1 else "open_window.wav"
rate, dur = 22050, 0.18
frames = []
for i in range(int(rate * dur)):
    t = i / rate
    f = 660 if t < 0.07 else 990
    env = min(1.0, t / 0.005) * math.exp(-(t % 0.07 if t < 0.07 else t - 0.07) * 28)
    v = 0.32 * env * (math.sin(2 * math.pi * f * t) + 0.25 * math.sin(4 * math.pi * f * t))
    frames.append(struct.pack("<h", int(max(-1, min(1, v)) * 32767)))
with wave.open(out, "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(frames))
