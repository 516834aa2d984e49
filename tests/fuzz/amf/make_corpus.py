#!/usr/bin/env python3
"""Writes the seed corpus of the AMF fuzz target: small hand-assembled AMF0 and AMF3 values."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def s0(text):  # AMF0 short string body
    b = text.encode()
    return struct.pack(">H", len(b)) + b


def num(x):
    return b"\x00" + struct.pack(">d", x)


def obj0(members, marker=b"\x03"):
    return marker + b"".join(s0(k) + v for k, v in members) + b"\x00\x00\x09"


def u29(v):
    v &= 0x1FFFFFFF
    if v < 0x80:
        return bytes([v])
    if v < 0x4000:
        return bytes([0x80 | (v >> 7), v & 0x7F])
    if v < 0x200000:
        return bytes([0x80 | (v >> 14), 0x80 | ((v >> 7) & 0x7F), v & 0x7F])
    return bytes([0x80 | (v >> 22), 0x80 | ((v >> 15) & 0x7F), 0x80 | ((v >> 8) & 0x7F), v & 0xFF])


def s3(text):  # AMF3 inline string body
    b = text.encode()
    return u29(len(b) << 1 | 1) + b


def str3(text):
    return b"\x06" + s3(text)


def int3(i):
    return b"\x04" + u29(i)


def anon3(members):
    return b"\x0a\x0b\x01" + b"".join(s3(k) + v for k, v in members) + b"\x01"


def dense3(items):
    return b"\x09" + u29(len(items) << 1 | 1) + b"\x01" + b"".join(items)


SEEDS = {
    "amf0_connect": b"\x02" + s0("connect") + num(1) + obj0([
        ("app", b"\x02" + s0("kite7/_definst_")), ("flashVer", b"\x02" + s0("WIN 11,1,102,55")),
        ("tcUrl", b"\x02" + s0("rtmp://127.0.0.1/kite7/_definst_")), ("fpad", b"\x01\x00"),
        ("audioCodecs", num(3575)), ("videoCodecs", num(252)), ("objectEncoding", num(3))]),
    "amf0_result": b"\x02" + s0("_result") + num(1) + b"\x05" + obj0([
        ("level", b"\x02" + s0("status")), ("code", b"\x02" + s0("NetConnection.Connect.Success")),
        ("time", num(1703577600123))]),
    "amf0_ecma_metadata": b"\x02" + s0("onMetaData") + obj0([
        ("duration", num(0)), ("width", num(640)), ("height", num(480)), ("framerate", num(15)),
        ("encoder", b"\x02" + s0("Lavf59"))], marker=b"\x08\x00\x00\x00\x05"),
    "amf0_strict_array_refs": b"\x0a\x00\x00\x00\x03" + obj0([("a", b"\x05")]) + b"\x07\x00\x01\x07\x00\x01",
    "amf0_typed_date_xml": obj0([("when", b"\x0b" + struct.pack(">d", 1703577600123) + b"\x00\x00"),
                                 ("doc", b"\x0f\x00\x00\x00\x04<a/>")], marker=b"\x10" + s0("com.example.T")),
    "amf0_long_string": b"\x0c\x00\x00\x01\x00" + b"x" * 256,
    "amf0_undefined_unsupported": b"\x06\x0d\x05\x01\x01",
    "amf0_switch": b"\x02" + s0("sendMessage") + num(0) + b"\x05" + b"\x11" + anon3([
        ("text", str3("привет")), ("priv", b"\x02"), ("fromId", str3("a" * 32))]),
    "amf3_integers": dense3([int3(0), int3(127), int3(128), int3(16383), int3(16384),
                             int3((1 << 28) - 1), int3(-1), int3(-(1 << 28))]),
    "amf3_string_refs": dense3([str3("abc"), b"\x06\x00", str3(""), b"\x06\x00"]),
    "amf3_object_refs": dense3([anon3([("a", int3(1))]), b"\x0a\x02", b"\x0a\x01" + s3("b") + b"\x01\x01"]),
    "amf3_typed_traits": dense3([b"\x0a\x23" + s3("com.example.P") + s3("x") + s3("y") + int3(1) + int3(2),
                                 b"\x0a\x01" + int3(3) + int3(4)]),
    "amf3_mixed_array": b"\x09\x05" + s3("len") + int3(2) + b"\x01" + str3("a") + b"\x03",
    "amf3_date_bytes_xml": dense3([b"\x08\x01" + struct.pack(">d", 1703577600123), b"\x0c\x07\x00\xff\x10",
                                   b"\x0b\x07<x>", b"\x07\x07<y>", b"\x08\x02"]),
    "amf3_vectors": dense3([b"\x0d\x05\x01" + struct.pack(">ii", -1, 7), b"\x0e\x03\x00" + struct.pack(">I", 2**32 - 1),
                            b"\x0f\x03\x00" + struct.pack(">d", 1.5), b"\x10\x05\x00" + s3("Foo") + b"\x01" + str3("s")]),
    "amf3_dictionary": b"\x11\x05\x01" + str3("k") + int3(5) + int3(1) + anon3([]),
    "amf3_externalizable": b"\x0a\x07" + s3("flex.messaging.io.ArrayCollection") + dense3([]),
    "amf3_double": b"\x05" + struct.pack(">d", 5.0),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)
