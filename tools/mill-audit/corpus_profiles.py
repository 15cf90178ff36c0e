#!/usr/bin/python3
"""Closed profiles of corpus drawings as one-profile DXF excerpts.

corpus_profiles.py OUTDIR FILE...   (DXF via ezdxf with inserts expanded; SFC by its features)
Writes OUTDIR/<stem>_<k>.dxf (one loop, LINE/ARC/CIRCLE, coordinates as in
the drawing, a line first), OUTDIR/<stem>_<k>_r.dxf (the same with its first
line turned round, so that the contour run mills the other side) and
OUTDIR/<stem>_<k>_p.dxf (the loop with the loops inside it as islands), and
prints a table: pieces, box, area, shortest piece, smallest arc radius.
"""
import math
import os
import re
import sys

import ezdxf

sys.path.insert(0, os.path.dirname(__file__))
from nc_cut_check import chain_loops, loop_area, ordered_points, piece_box, TAU  # noqa: E402


def dxf_pieces(path):
    doc = ezdxf.readfile(path)
    pcs, circles = [], []

    def add(e, depth=0):
        t = e.dxftype()
        if t == 'INSERT' and depth < 4:
            try:
                for v in e.virtual_entities():
                    add(v, depth + 1)
            except Exception:
                pass
            return
        if t == 'LINE':
            s, q = e.dxf.start, e.dxf.end
            if math.hypot(q.x - s.x, q.y - s.y) > 1e-9:
                pcs.append(('L', s.x, s.y, q.x, q.y))
        elif t == 'ARC':
            c = e.dxf.center
            a0 = math.radians(e.dxf.start_angle)
            sw = (math.radians(e.dxf.end_angle) - a0) % TAU
            if e.dxf.extrusion.z < 0:
                return
            pcs.append(('A', c.x, c.y, e.dxf.radius, a0, sw or TAU))
        elif t == 'CIRCLE':
            if e.dxf.extrusion.z < 0:
                c = e.dxf.center
                circles.append([('A', -c.x, c.y, e.dxf.radius, 0.0, TAU)])
                return
            c = e.dxf.center
            circles.append([('A', c.x, c.y, e.dxf.radius, 0.0, TAU)])
        elif t in ('LWPOLYLINE', 'POLYLINE'):
            try:
                for v in e.virtual_entities():
                    add(v, depth + 1)
            except Exception:
                pass
            # closing segment of a closed polyline is among its virtual entities
    for e in doc.modelspace():
        add(e)
    return pcs, circles


def sfc_pieces(path):
    text = open(path, encoding='cp932', errors='replace').read()
    pcs, circles = [], []
    num = r"'([-0-9.eE+]+)'"
    for m in re.finditer(r"line_feature\('[^']*','[^']*','[^']*','[^']*'," + ",".join([num] * 4), text):
        x0, y0, x1, y1 = map(float, m.groups())
        if math.hypot(x1 - x0, y1 - y0) > 1e-9:
            pcs.append(('L', x0, y0, x1, y1))
    for m in re.finditer(r"polyline_feature\('[^']*','[^']*','[^']*','[^']*','(\d+)','\(([^)]*)\)','\(([^)]*)\)'\)", text):
        xs = list(map(float, m.group(2).split(',')))
        ys = list(map(float, m.group(3).split(',')))
        for i in range(len(xs) - 1):
            if math.hypot(xs[i + 1] - xs[i], ys[i + 1] - ys[i]) > 1e-9:
                pcs.append(('L', xs[i], ys[i], xs[i + 1], ys[i + 1]))
    for m in re.finditer(r"circle_feature\('[^']*','[^']*','[^']*','[^']*'," + ",".join([num] * 3), text):
        cx, cy, r = map(float, m.groups())
        circles.append([('A', cx, cy, r, 0.0, TAU)])
    for m in re.finditer(r"arc_feature\('[^']*','[^']*','[^']*','[^']*'," + ",".join([num] * 6), text):
        cx, cy, r, d, a0, a1 = map(float, m.groups())
        if int(d) != 0:
            continue  # clockwise arcs: leave out
        a0, a1 = math.radians(a0), math.radians(a1)
        pcs.append(('A', cx, cy, r, a0, (a1 - a0) % TAU or TAU))
    return pcs, circles


def write_dxf(path, loops, flip_first=False):
    doc = ezdxf.new()
    msp = doc.modelspace()
    for k, lp in enumerate(loops):
        # a line first, so that the first element is a line
        order = sorted(range(len(lp)), key=lambda i: lp[i][0] != 'L') if k == 0 else range(len(lp))
        first = True
        for i in order:
            p = lp[i]
            if p[0] == 'L':
                a, b = (p[1], p[2]), (p[3], p[4])
                if first and flip_first:
                    a, b = b, a
                msp.add_line(a, b)
            elif abs(p[5]) >= TAU - 1e-12:
                msp.add_circle((p[1], p[2]), p[3])
            else:
                a0, sw = p[4], p[5]
                if sw < 0:
                    a0, sw = a0 + sw, -sw
                msp.add_arc((p[1], p[2]), p[3], math.degrees(a0), math.degrees(a0 + sw))
            first = False
    doc.saveas(path)


def inside(pt, poly):
    x, y = pt
    c = False
    n = len(poly)
    for i in range(n):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % n]
        if (y0 <= y) != (y1 <= y):
            if x < x0 + (y - y0) / (y1 - y0) * (x1 - x0):
                c = not c
    return c


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for f in sys.argv[2:]:
        stem = re.sub(r'[^A-Za-z0-9]+', '_', os.path.splitext(os.path.basename(f))[0])
        pcs, circles = sfc_pieces(f) if f.lower().endswith('.sfc') else dxf_pieces(f)
        loops, opens = chain_loops(pcs, tol=1e-3)
        loops = [lp for lp in loops if loop_area(lp) > 1e-6] + circles
        polys = [ordered_points(lp, 1e-2) for lp in loops]
        for k, lp in enumerate(loops):
            bx = [piece_box(p) for p in lp]
            w = max(b[2] for b in bx) - min(b[0] for b in bx)
            h = max(b[3] for b in bx) - min(b[1] for b in bx)
            lens = [math.hypot(p[3] - p[1], p[4] - p[2]) if p[0] == 'L' else abs(p[5]) * p[3] for p in lp]
            radii = [p[3] for p in lp if p[0] == 'A']
            name = f'{stem}_{k}'
            write_dxf(os.path.join(out, name + '.dxf'), [lp])
            if any(p[0] == 'L' for p in lp):
                write_dxf(os.path.join(out, name + '_r.dxf'), [lp], flip_first=True)
            isl = [j for j in range(len(loops)) if j != k and loop_area(loops[j]) < loop_area(lp)
                   and all(inside(q, polys[k]) for q in polys[j][::max(1, len(polys[j]) // 16)])]
            # islands of islands are left out (the pocket takes every loop as an island)
            isl = [j for j in isl if not any(i != j and inside(polys[j][0], polys[i]) for i in isl)]
            if isl:
                write_dxf(os.path.join(out, name + '_p.dxf'), [lp] + [loops[j] for j in isl])
            print(f'{name}\tpieces {len(lp)}\tbox {w:.3f} x {h:.3f}\tarea {loop_area(lp):.3f}\t'
                  f'shortest {min(lens):.4f}\tradius {min(radii) if radii else 0:.4f}\tislands {len(isl)}')


if __name__ == '__main__':
    main()
