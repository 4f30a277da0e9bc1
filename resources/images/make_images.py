#!/usr/bin/env python3
"""Draws the terminal's own placeholder pictures (plain shapes, no outside artwork) as PNG files.

Run from this folder: python3 make_images.py. Only the standard library is used (zlib + struct)."""
import struct
import zlib

def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                + chunk(b"IEND", b""))

def badge(path, size, background, accent, shape):
    w, h = size
    cx, cy, r = w / 2, h / 2, min(w, h) * 0.30
    def pixel(x, y):
        corner = 6
        dx = max(corner - x, x - (w - 1 - corner), 0)
        dy = max(corner - y, y - (h - 1 - corner), 0)
        if dx * dx + dy * dy > corner * corner:
            return (0, 0, 0, 0)
        inside = False
        if shape == "circle":
            inside = (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        elif shape == "diamond":
            inside = abs(x - cx) + abs(y - cy) <= r * 1.3
        elif shape == "bar":
            inside = abs(y - cy) <= h * 0.12
        elif shape == "ring":
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            inside = r * 0.6 <= d <= r
        elif shape == "cross":
            inside = abs(x - cx) <= w * 0.08 or abs(y - cy) <= h * 0.08
        if inside:
            return accent + (255,)
        return background + (255,)
    png(path, w, h, pixel)

# The program's icon and the about window's logo.
badge("zun48.png", (48, 48), (0, 92, 170), (255, 196, 0), "circle")
badge("b2b.png", (32, 32), (40, 40, 40), (120, 200, 255), "ring")
badge("logo.png", (96, 64), (0, 92, 170), (255, 255, 255), "diamond")

# Product buttons: one colour and mark each.
products = {
    "viajera.png": ((200, 30, 40), (255, 255, 255), "diamond"),
    "ice_new.png": ((0, 120, 200), (255, 255, 255), "circle"),
    "racsa.png": ((0, 150, 80), (255, 255, 255), "bar"),
    "fullmovil.png": ((230, 120, 0), (255, 255, 255), "ring"),
    "bolsazun.png": ((90, 40, 160), (255, 210, 0), "circle"),
    "sim_kolbi2.png": ((120, 190, 30), (255, 255, 255), "cross"),
    "redzun.png": ((0, 92, 170), (255, 196, 0), "bar"),
    "yuplon.png": ((230, 0, 120), (255, 255, 255), "diamond"),
    "teleplus.png": ((0, 160, 160), (255, 255, 255), "cross"),
    "ru.png": ((150, 110, 50), (255, 255, 255), "ring"),
    "boton_tuyo.png": ((60, 60, 200), (255, 255, 255), "bar"),
    "titi_online.png": ((240, 190, 0), (40, 40, 40), "circle"),
    "kolbi.png": ((120, 190, 30), (255, 255, 255), "diamond"),
}
for name, (bg, fg, shape) in products.items():
    badge(name, (64, 48), bg, fg, shape)
