#!/usr/bin/env python3
"""Writes the placeholder logos of the vouchers: plain two-colour banners, our own drawing.

Run from this folder: python3 make_placeholders.py
"""
import struct
import zlib


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def banner(path, ink, motif):
    width, height = 240, 80
    white = (255, 255, 255)

    def pixel(x, y):
        if x < 3 or y < 3 or x >= width - 3 or y >= height - 3:
            return ink
        return ink if motif(x, y, width, height) else white

    png(path, width, height, pixel)


banner("tigo.png", (0, 40, 120), lambda x, y, w, h: (x // 20 + y // 20) % 2 == 0 and 10 < y < h - 10)
banner("mf.png", (150, 0, 40), lambda x, y, w, h: abs((x % 40) - 20) < 4)
banner("tmlogo.png", (0, 110, 60), lambda x, y, w, h: abs(x - w / 2) < 6 or abs(y - h / 2) < 6)
banner("clp-01.png", (90, 60, 20), lambda x, y, w, h: (x - w / 2) ** 2 / 9 + (y - h / 2) ** 2 < 700)
banner("ticobingo_new.png", (200, 0, 0), lambda x, y, w, h: (abs(x - w / 2) < 8 and 12 < y < h - 12)
       or (abs(y - h / 2) < 8 and w / 2 - 28 < x < w / 2 + 28))
