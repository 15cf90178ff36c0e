#!/usr/bin/env python3
"""Writes the shipped quick symbols (data/SYMBOL/*.QS7) and title frames
(data/TITLE/*.WK8) in the program's current symbol and frame formats.

    python3 tools/make_shipped_data.py      # from the repository's root

Symbol files: "QZSYMBOL V7" and a zero byte, then 48-byte records (kind,
colour, line type, width, i16 text length, slant, one spare byte, five
doubles), a text record followed by its CP932 text and a zero byte. Frame
files: "QZTITLE V8" and a zero byte, then 56-byte records (kind, colour, line
type, width, i16 text length, i16 font-name length, slant, seven spare bytes,
five doubles), a text record followed by its text and zero byte. Lengths in
mm on paper; a symbol's origin is the point it is placed at, a frame's the
paper's lower-left corner; angles in radians.
"""
import math
import os
import struct

LINE, CIRCLE, ARC, TEXT = 1, 2, 3, 32
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def symbol_record(kind, d, text=b""):
    head = struct.pack("<BBBBhBB", kind, 0, 0, 0, len(text), 0, 0)
    body = struct.pack("<5d", *(list(d) + [0.0] * (5 - len(d))))
    rec = head + body
    assert len(rec) == 48
    return rec + (text + b"\0" if kind == TEXT else b"")


def frame_record(kind, d, text=b"", width=0):
    head = struct.pack("<BBBBhhB7x", kind, 0, 0, width, len(text), 0, 0)
    body = struct.pack("<5d", *(list(d) + [0.0] * (5 - len(d))))
    rec = head + body
    assert len(rec) == 56
    return rec + (text + b"\0" if kind == TEXT else b"")


def jp(s):
    return s.encode("cp932")


# ---- symbols ---------------------------------------------------------------

def triangles(n, h=3.0):
    """n machining triangles side by side, the first one's tip at (0, 0)."""
    w = h / math.sqrt(3.0)
    out = []
    for i in range(n):
        x = i * (2 * w + 0.8)
        out += [(LINE, (x, 0, x - w, h)), (LINE, (x - w, h, x + w, h)), (LINE, (x + w, h, x, 0))]
    return out


def check_mark(bar):
    """The surface-texture mark: a short leg and a long leg meeting at (0, 0);
    with `bar` the line that asks for removal of material."""
    out = [(LINE, (0, 0, -2.5, 4.33)), (LINE, (0, 0, 5.0, 8.66))]
    if bar:
        out.append((LINE, (-2.5, 4.33, 2.5, 4.33)))
    return out


def wave():
    """The mark of an unmachined surface: a wave over two arcs."""
    r = 1.5
    return [(ARC, (-r, 2.0, r, 0.0, math.pi)), (ARC, (r, 2.0, r, math.pi, 2 * math.pi))]


def text(x, y, s, size=2.5):
    return (TEXT, (x, y, 0.0, size), jp(s))


SYMBOLS = {
    "S.QS7": wave(),
    "1M.QS7": triangles(1),
    "2M.QS7": triangles(2),
    "3M.QS7": triangles(3),
    "3MG.QS7": triangles(3) + [text(6.0, 3.5, "G")],
    "RaS.QS7": check_mark(False),
    "Ra25.QS7": check_mark(True) + [text(0.5, 5.5, "Ra 25")],
    "Ra63.QS7": check_mark(True) + [text(0.5, 5.5, "Ra 6.3")],
    "Ra16.QS7": check_mark(True) + [text(0.5, 5.5, "Ra 1.6")],
}

# ---- title frames ----------------------------------------------------------


def frame(width, height):
    m = 10.0
    x0, y0, x1, y1 = m, m, width - m, height - m
    items = [(LINE, (x0, y0, x1, y0)), (LINE, (x1, y0, x1, y1)), (LINE, (x1, y1, x0, y1)), (LINE, (x0, y1, x0, y0))]
    # The title block in the lower right: 130 x 32, four rows.
    bx = x1 - 130.0
    rows = [y0, y0 + 8, y0 + 16, y0 + 24, y0 + 32]
    items.append((LINE, (bx, rows[-1], x1, rows[-1])))
    items.append((LINE, (bx, y0, bx, rows[-1])))
    for y in rows[1:-1]:
        items.append((LINE, (bx, y, x1, y)))
    items.append((LINE, (bx + 20, y0, bx + 20, rows[-1])))
    items.append((LINE, (bx + 85, y0, bx + 85, rows[2])))
    items.append((LINE, (bx + 100, y0, bx + 100, rows[2])))
    labels = [("図名", rows[3]), ("図番", rows[2]), ("設計", rows[1]), ("日付", rows[0])]
    for s, y in labels:
        items.append((TEXT, (bx + 3, y + 2.5, 0.0, 3.0), jp(s)))
    items.append((TEXT, (bx + 88, rows[1] + 2.5, 0.0, 3.0), jp("尺度")))
    items.append((TEXT, (bx + 88, rows[0] + 2.5, 0.0, 3.0), jp("単位")))
    items.append((TEXT, (bx + 103, rows[0] + 2.5, 0.0, 3.0), jp("mm")))
    return items


FRAMES = {
    "A4縦.WK8": frame(210, 297),
    "A4横.WK8": frame(297, 210),
    "A3横.WK8": frame(420, 297),
    "A2横.WK8": frame(594, 420),
}


def symbol_picture(items, size=24):
    """The quick button's picture of a symbol: its lines and arcs fitted into
    a size x size bitmap (24-bit BMP, white face, black strokes); texts as a
    short bar at their place."""
    pts = []
    for it in items:
        kind, d = it[0], it[1]
        if kind == LINE:
            pts += [(d[0], d[1]), (d[2], d[3])]
        elif kind in (CIRCLE, ARC):
            pts += [(d[0] - d[2], d[1] - d[2]), (d[0] + d[2], d[1] + d[2])]
        elif kind == TEXT:
            pts += [(d[0], d[1]), (d[0] + 0.6 * d[3] * len(it[2]), d[1] + d[3])]
    x0, x1 = min(p[0] for p in pts), max(p[0] for p in pts)
    y0, y1 = min(p[1] for p in pts), max(p[1] for p in pts)
    scale = (size - 5) / max(x1 - x0, y1 - y0, 1e-9)
    ox = (size - (x1 - x0) * scale) / 2
    oy = (size - (y1 - y0) * scale) / 2
    ink = set()

    def plot(x, y):
        px = int(round(ox + (x - x0) * scale))
        py = int(round(oy + (y - y0) * scale))
        if 0 <= px < size and 0 <= py < size:
            ink.add((px, size - 1 - py))

    def seg(ax, ay, bx, by):
        n = max(2, int(math.hypot(bx - ax, by - ay) * scale * 3))
        for k in range(n + 1):
            t = k / n
            plot(ax + (bx - ax) * t, ay + (by - ay) * t)

    for it in items:
        kind, d = it[0], it[1]
        if kind == LINE:
            seg(d[0], d[1], d[2], d[3])
        elif kind in (CIRCLE, ARC):
            a0, a1 = (0.0, 2 * math.pi) if kind == CIRCLE else (d[3], d[4])
            if a1 < a0:
                a1 += 2 * math.pi
            n = 48
            for k in range(n):
                t0, t1 = a0 + (a1 - a0) * k / n, a0 + (a1 - a0) * (k + 1) / n
                seg(d[0] + d[2] * math.cos(t0), d[1] + d[2] * math.sin(t0),
                    d[0] + d[2] * math.cos(t1), d[1] + d[2] * math.sin(t1))
        elif kind == TEXT:
            seg(d[0], d[1] + d[3] / 2, d[0] + 0.6 * d[3] * len(it[2]), d[1] + d[3] / 2)
    row = size * 3
    pad = (4 - row % 4) % 4
    pixels = b""
    for y in range(size - 1, -1, -1):  # bottom-up rows
        for x in range(size):
            pixels += b"\x20\x20\x20" if (x, y) in ink else b"\xff\xff\xff"
        pixels += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def write(folder, magic, items_by_name, record):
    os.makedirs(folder, exist_ok=True)
    for name, items in items_by_name.items():
        data = magic
        for it in items:
            data += record(*it)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write(os.path.join(ROOT, "SYMBOL"), b"QZSYMBOL V7\0", SYMBOLS, symbol_record)
    # Each quick symbol's button picture beside it (<name>.BMP).
    for name, items in SYMBOLS.items():
        with open(os.path.join(ROOT, "SYMBOL", name[:-4] + ".BMP"), "wb") as f:
            f.write(symbol_picture(items))
    write(os.path.join(ROOT, "TITLE"), b"QZTITLE V8\0", FRAMES, frame_record)
