#!/usr/bin/env python3
"""Writes the small flat sprites under assets/sprites/: the rate prompt's stars, the garage's scrolling stripes."""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 32


def png(pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def star(fill, edge):
    """A five-pointed star: inside by the even-odd rule on its ten-point outline."""
    import math
    pts = []
    for i in range(10):
        r = (SIZE / 2 - 1) if i % 2 == 0 else (SIZE / 5)
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((SIZE / 2 + r * math.cos(a), SIZE / 2 + r * math.sin(a)))
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            px, py, inside = x + 0.5, y + 0.5, False
            for i in range(10):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % 10]
                if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                    inside = not inside
            row.append(fill if inside else (0, 0, 0, 0))
        rows.append(row)
    return rows


def stripes(light, dark, bands=4):
    """Horizontal bands, so a texture scrolled along its vertical axis visibly moves."""
    band = SIZE // (bands * 2)
    return [[light if (y // band) % 2 == 0 else dark for _ in range(SIZE)] for y in range(SIZE)]


def main() -> int:
    out = Path(__file__).resolve().parent.parent / "assets" / "sprites"
    out.mkdir(parents=True, exist_ok=True)
    (out / "star_empty.png").write_bytes(png(star((90, 90, 90, 255), None)))
    (out / "star_filled.png").write_bytes(png(star((255, 200, 30, 255), None)))
    (out / "scroll_stripes.png").write_bytes(png(stripes((250, 250, 250, 255), (220, 40, 40, 255))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
