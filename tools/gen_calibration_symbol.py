#!/usr/bin/env python3
"""Writes the brightness card's symbol: an eye in a broken ring, white on
transparent, tinted near black by the card so that it is barely visible.

  tools/gen_calibration_symbol.py      writes assets/textures/ui/calibration_symbol.png

Plain Python (zlib), no image library; it rewrites the same bytes.
"""
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "assets" / "textures" / "ui" / "calibration_symbol.png"
SIZE = 128
SAMPLES = 4  # per axis, for soft edges


def inside(x, y):
    """x, y in -1..1, y up."""
    r = math.hypot(x, y)
    angle = math.degrees(math.atan2(y, x)) % 360
    # The ring, broken at the top and the bottom like a half-closed lid.
    if 0.80 <= r <= 0.92 and not (80 <= angle <= 100 or 260 <= angle <= 280):
        return True
    # The eye: two arcs meeting at the corners.
    lid = 0.42 * (1 - (x / 0.7) ** 2) if abs(x) < 0.7 else -1
    if lid > 0 and abs(y) <= lid and not (abs(y) <= lid - 0.07):
        return True
    # The pupil, a tall slit.
    if (x / 0.09) ** 2 + (y / 0.3) ** 2 <= 1:
        return True
    # Three marks below, like claw scratches.
    for i, cx in enumerate((-0.22, 0.0, 0.22)):
        top, bottom = -0.52, -0.70 - 0.04 * (i == 1)
        if bottom <= y <= top and abs(x - cx - (y - top) * 0.15) <= 0.025:
            return True
    return False


def pixels():
    rows = []
    for j in range(SIZE):
        row = bytearray([0])  # filter: none
        for i in range(SIZE):
            hits = 0
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    x = ((i + (si + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((j + (sj + 0.5) / SAMPLES) / SIZE) * 2
                    hits += inside(x, y)
            alpha = round(255 * hits / (SAMPLES * SAMPLES))
            row += bytes((255, 255, 255, alpha))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels(), 9)) + chunk(b"IEND", b"")
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_bytes(png)


if __name__ == "__main__":
    main()
