#!/usr/bin/env python3
"""Checks drawn arc pixels against the true arcs, written apart from the
renderer: plain python, the arcs sampled at fine angle steps.

Input file: per arc a line "arc CX CY R S E W H" (screen centre, radius in
pixels, start and end angles in radians counter-clockwise with y upward,
view width and height), then "px X Y" lines for every pixel drawn.
Output: one line per arc "arc N far F missed M" where F is the largest
distance from a drawn pixel's centre to the arc, and M counts the sampled
arc points at least 3 pixels inside the view that have no drawn pixel
within 1.5 pixels.
"""
import math
import sys


def check(arc, pixels, out):
    cx, cy, r, s, e, w, h = arc
    sweep = min(e - s, 2 * math.pi)
    steps = max(16, int(sweep * r * 8))  # an eighth of a pixel apart
    pts = []
    for i in range(steps + 1):
        a = s + sweep * i / steps
        pts.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    # Buckets of 4-pixel cells for both look-ups.
    def cell(x, y):
        return (int(math.floor(x / 4)), int(math.floor(y / 4)))
    arc_cells = {}
    for p in pts:
        arc_cells.setdefault(cell(*p), []).append(p)
    far = 0.0
    for (x, y) in pixels:
        px, py = x + 0.5, y + 0.5
        cxl, cyl = cell(px, py)
        best = float("inf")
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for (qx, qy) in arc_cells.get((cxl + dx, cyl + dy), ()):
                    best = min(best, math.hypot(qx - px, qy - py))
        far = max(far, best)
    pix_cells = {}
    for (x, y) in pixels:
        pix_cells.setdefault(cell(x + 0.5, y + 0.5), []).append((x + 0.5, y + 0.5))
    missed = 0
    for (qx, qy) in pts:
        if not (3 <= qx <= w - 3 and 3 <= qy <= h - 3):
            continue
        cxl, cyl = cell(qx, qy)
        hit = False
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for (px, py) in pix_cells.get((cxl + dx, cyl + dy), ()):
                    if math.hypot(qx - px, qy - py) <= 1.5:
                        hit = True
        if not hit:
            missed += 1
    out.write("arc %d far %.3f missed %d\n" % (len(pixels), far, missed))


def main():
    src, dst = sys.argv[1], sys.argv[2]
    arcs = []
    with open(src) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "arc":
                arcs.append(([float(v) for v in parts[1:8]], []))
            elif parts[0] == "px":
                arcs[-1][1].append((int(parts[1]), int(parts[2])))
    with open(dst, "w") as out:
        for arc, pixels in arcs:
            check(arc, pixels, out)


if __name__ == "__main__":
    main()
