#!/usr/bin/env python3
"""Draws the program's pictures: the dialog logo and the icon.

    python3 resources/draw_logo.py        # rewrites logo.bmp and ikona.ico here

The picture is a blue tile with a payment file on the left (rows of tab-
separated fields), a yellow arrow, and an XML file on the right (indented
tags). It is described once, in units of a 128 x 128 square, and rendered at
every size the resources need:

- logo.bmp: LOGOIMG, 128 x 128, 4 bits per pixel, 16 colours, run-length
  encoded (BI_RLE4: the picture is mostly long runs of one colour, so it
  takes a third of the 8 KB of plain pixels). The tile's corners are the
  dialog's face colour, so it sits on the dialog.
- ikona.ico: IKONA, 128, 48, 32, 24 and 16 pixels. The corners are
  transparent; the edges are smoothed by 4 x 4 supersampling. Every image is
  stored as PNG, 8-bit RGBA, which Windows reads in icons of any size since
  Vista: 3.5 KB in all, where 32-bit DIBs for the small sizes took 17 KB of
  the .exe.

The generated files are committed, so a build needs no Python. Only the
standard library is used.
"""

import os
import struct
import zlib

# The 16 colours of the bitmap; the icon uses the same ones with alpha.
PALETTE = [
    (240, 240, 240),  # 0 dialog face (transparent in the icon)
    (0, 51, 153),     # 1 tile blue
    (0, 33, 102),     # 2 tile edge
    (255, 255, 255),  # 3 paper
    (150, 160, 180),  # 4 paper shadow and fold
    (110, 120, 140),  # 5 field rows
    (255, 204, 0),    # 6 arrow yellow
    (214, 150, 0),    # 7 arrow edge
    (0, 140, 70),     # 8 tag green
    (200, 60, 40),    # 9 tag red
    (60, 90, 180),    # 10 tile highlight
    (0, 0, 0),        # 11 black
    (128, 128, 128),  # 12 grey
    (192, 192, 192),  # 13 light grey
    (255, 255, 255),  # 14 spare
    (255, 255, 255),  # 15 spare
]
FACE = 0
BI_RLE4 = 2


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def polygon(points):
    # Even-odd rule: a ray to the right crosses the edges an odd number of times.
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                result = not result
        return result
    return inside


def page(x0, y0, x1, y1, fold):
    """A sheet with its top right corner folded down."""
    return polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])


def shapes():
    """The picture as (test, colour) pairs, painted first to last."""
    out = [
        (rounded_rect(2, 2, 126, 126, 18), 2),
        (rounded_rect(5, 5, 123, 123, 15), 1),
        (rounded_rect(5, 5, 123, 40, 15), 10),
        (rect(5, 24, 123, 40), 1),
        # payment file: shadow, paper, fold
        (page(15, 33, 55, 101, 12), 4),
        (page(12, 30, 52, 98, 12), 3),
        (polygon([(40, 30), (52, 42), (40, 42)]), 4),
    ]
    # rows of tab-separated fields
    for row, y in enumerate(range(48, 92, 8)):
        widths = [(16, 24), (27, 33), (36, 47)] if row % 2 == 0 else [(16, 28), (31, 47)]
        for a, b in widths:
            out.append((rect(a, y, b, y + 4), 5))
    # the arrow
    arrow = [(54, 58), (68, 58), (68, 49), (84, 64), (68, 79), (68, 70), (54, 70)]
    out.append((polygon([(x + 1, y + 1) for x, y in arrow]), 7))
    out.append((polygon(arrow), 6))
    # XML file
    out += [
        (page(79, 33, 119, 101, 12), 4),
        (page(76, 30, 116, 98, 12), 3),
        (polygon([(104, 30), (116, 42), (104, 42)]), 4),
    ]
    for y, indent, colour in [(48, 0, 9), (56, 4, 8), (64, 8, 8), (72, 8, 8), (80, 4, 8), (88, 0, 9)]:
        x = 80 + indent
        out.append((polygon([(x, y + 2), (x + 4, y - 1), (x + 4, y + 5)]), colour))
        out.append((rect(x + 5, y, x + 22 - indent, y + 4), 5))
    return out


SHAPES = shapes()


def colour_at(x, y):
    """Palette index at the point (x, y) of the 128-unit square, or None outside the tile."""
    found = None
    for inside, colour in SHAPES:
        if inside(x, y):
            found = colour
    return found


def render_indexed(size):
    """Rows top to bottom of palette indexes, one sample per pixel centre."""
    scale = 128 / size
    return [[colour_at((i + 0.5) * scale, (j + 0.5) * scale) or FACE for i in range(size)]
            for j in range(size)]


def render_rgba(size, samples=4):
    """Rows top to bottom of (r, g, b, a), averaged over samples x samples points."""
    scale = 128 / size
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            r = g = b = a = 0
            for sj in range(samples):
                for si in range(samples):
                    c = colour_at((i + (si + 0.5) / samples) * scale, (j + (sj + 0.5) / samples) * scale)
                    if c is not None:
                        pr, pg, pb = PALETTE[c]
                        r, g, b, a = r + pr, g + pg, b + pb, a + 1
            if a:
                row.append((r // a, g // a, b // a, a * 255 // (samples * samples)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def rle4(rows):
    """Bottom-up rows as BI_RLE4 runs: (count, colour twice) pairs of at most
    255 pixels, an end of line after each row, an end of bitmap at the end."""
    out = bytearray()
    for row in reversed(rows):
        i = 0
        while i < len(row):
            j = i
            while j < len(row) and j - i < 255 and row[j] == row[i]:
                j += 1
            out += bytes((j - i, row[i] << 4 | row[i]))
            i = j
        out += b"\0\0"
    return bytes(out + b"\0\1")


def bmp_4bit(rows):
    """A BMP file: BITMAPFILEHEADER, BITMAPINFOHEADER, 16-colour table, BI_RLE4 pixels."""
    height, width = len(rows), len(rows[0])
    pixels = rle4(rows)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, BI_RLE4, len(pixels), 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + table + pixels


def png(rows):
    """A PNG file, 8-bit RGBA, no interlace."""
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(images):
    """An ICO file from (size, image bytes) pairs: ICONDIR, one ICONDIRENTRY each, the images."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "logo.bmp"), "wb") as f:
        f.write(bmp_4bit(render_indexed(128)))
    images = [(size, png(render_rgba(size))) for size in (128, 48, 32, 24, 16)]
    with open(os.path.join(here, "ikona.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
