#!/usr/bin/python3
"""Independent cut simulation of a milling NC program against a profile.

nc_cut_check.py PROFILE.dxf PROG.nc --op pocket|contour --tool D --depth Z [--cell H] [--top 0]

The profile is read with ezdxf (LINE, ARC, CIRCLE, LWPOLYLINE, POLYLINE) and
chained into closed loops. pocket: the loop of largest area is the wall, the
others islands; the part's material is outside the wall and inside islands.
contour: one loop; the side the path runs on (the first cutting move away
from the approach point) decides where the material is: a path inside the
loop leaves the outside, a path outside leaves the inside.

The program is replayed (G00-G03, I/J and R arcs, G90/G91, G92) and the
region the tool disc sweeps below the top is rasterised on a grid; distances
to the profile are exact at the cell centres. Reports (one JSON line):
gouge (deepest removed point of the part's material, also without the moves
from and to the approach point), residual (uncut patches a disc of the tool
radius could reach, pocket only), rapids below the top through material not
cut before, and for contour the tool-centre distance from the loop over the
cutting moves at depth and the boundary the tool did not reach.
Shares no code with the program's generators or its test checks.
"""
import argparse
import json
import math
import re

import ezdxf
import numpy as np
from scipy import ndimage

TAU = 2 * math.pi


# ---------------------------------------------------------------- profile
def pieces_of_dxf(path):
    doc = ezdxf.readfile(path)
    pcs = []  # ('L', x0,y0,x1,y1) | ('A', cx,cy,r,a0,sweep)  sweep signed (ccw > 0)
    circles = []

    def bulge_piece(p, q, b):
        if abs(b) < 1e-12:
            pcs.append(('L', p[0], p[1], q[0], q[1]))
            return
        dx, dy = q[0] - p[0], q[1] - p[1]
        c = math.hypot(dx, dy)
        if c == 0:
            return
        sweep = 4 * math.atan(b)
        r = c / (2 * math.sin(abs(sweep) / 2))
        # centre: to the left of the chord for ccw
        mx, my = (p[0] + q[0]) / 2, (p[1] + q[1]) / 2
        h = math.sqrt(max(r * r - c * c / 4, 0.0))
        nx, ny = -dy / c, dx / c
        s = 1 if (b > 0) == (abs(sweep) < math.pi) else -1
        cx, cy = mx + s * h * nx, my + s * h * ny
        a0 = math.atan2(p[1] - cy, p[0] - cx)
        pcs.append(('A', cx, cy, r, a0, sweep))

    for e in doc.modelspace():
        t = e.dxftype()
        if t == 'LINE':
            s, q = e.dxf.start, e.dxf.end
            pcs.append(('L', s.x, s.y, q.x, q.y))
        elif t == 'ARC':
            c = e.dxf.center
            a0 = math.radians(e.dxf.start_angle)
            a1 = math.radians(e.dxf.end_angle)
            sw = (a1 - a0) % TAU
            if sw == 0:
                sw = TAU
            pcs.append(('A', c.x, c.y, e.dxf.radius, a0, sw))
        elif t == 'CIRCLE':
            c = e.dxf.center
            circles.append([('A', c.x, c.y, e.dxf.radius, 0.0, TAU)])
        elif t == 'LWPOLYLINE':
            pts = list(e.get_points('xyb'))
            n = len(pts)
            m = n if e.closed else n - 1
            for i in range(m):
                p, q = pts[i], pts[(i + 1) % n]
                bulge_piece(p, q, p[2])
        elif t == 'POLYLINE':
            vs = list(e.vertices)
            n = len(vs)
            m = n if e.is_closed else n - 1
            for i in range(m):
                p, q = vs[i], vs[(i + 1) % n]
                bulge_piece((p.dxf.location.x, p.dxf.location.y), (q.dxf.location.x, q.dxf.location.y),
                            p.dxf.bulge)
    return pcs, circles


def ends(p):
    if p[0] == 'L':
        return (p[1], p[2]), (p[3], p[4])
    _, cx, cy, r, a0, sw = p
    return (cx + r * math.cos(a0), cy + r * math.sin(a0)), (cx + r * math.cos(a0 + sw), cy + r * math.sin(a0 + sw))


def chain_loops(pcs, tol=1e-4):
    """Closed loops by endpoint chaining (each piece used once)."""
    left = list(range(len(pcs)))
    loops, opens = [], []
    E = [ends(p) for p in pcs]
    used = [False] * len(pcs)
    for i in left:
        if used[i]:
            continue
        used[i] = True
        loop = [i]
        start, cur = E[i][0], E[i][1]
        while math.dist(start, cur) > tol:
            nxt = None
            for j in range(len(pcs)):
                if used[j]:
                    continue
                if math.dist(E[j][0], cur) <= tol:
                    nxt = j
                    cur = E[j][1]
                    break
                if math.dist(E[j][1], cur) <= tol:
                    nxt = j
                    cur = E[j][0]
                    break
            if nxt is None:
                break
            used[nxt] = True
            loop.append(nxt)
        if math.dist(start, cur) <= tol:
            loops.append([pcs[k] for k in loop])
        else:
            opens.append([pcs[k] for k in loop])
    return loops, opens


def flatten(loop, chord):
    pts = []
    for p in loop:
        if p[0] == 'L':
            pts.append((p[1], p[2]))
            pts.append((p[3], p[4]))
        else:
            _, cx, cy, r, a0, sw = p
            n = max(8, int(math.ceil(abs(sw) / (2 * math.acos(max(-1, 1 - chord / r))))) if r > chord else 8)
            for k in range(n + 1):
                a = a0 + sw * k / n
                pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def loop_edges(loop, chord):
    """Polygon edges of a loop (direction-free; pieces may run either way)."""
    edges = []
    for p in loop:
        if p[0] == 'L':
            edges.append((p[1], p[2], p[3], p[4]))
        else:
            q = flatten([p], chord)
            for a, b in zip(q, q[1:]):
                edges.append((a[0], a[1], b[0], b[1]))
    return np.array(edges, dtype=float).reshape(-1, 4)


def loop_area(loop):
    """The enclosed area (pieces may run either way along the loop)."""
    pts = ordered_points(loop)
    a = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        a += x0 * y1 - x1 * y0
    return abs(a) / 2


def ordered_points(loop, chord=1e-3):
    pts = []
    cur = None
    for p in loop:
        q = flatten([p], chord) if p[0] == 'A' else [(p[1], p[2]), (p[3], p[4])]
        if cur is not None and math.dist(q[0], cur) > math.dist(q[-1], cur):
            q = q[::-1]
        pts.extend(q[:-1])
        cur = q[-1]
    return pts


def inside_mask(edges, xs, ys):
    """Even-odd inside test of cell centres (xs columns, ys rows)."""
    m = np.zeros((len(ys), len(xs)), dtype=bool)
    x0, y0, x1, y1 = edges.T
    for r, y in enumerate(ys):
        c = (y0 <= y) != (y1 <= y)
        if not c.any():
            continue
        t = (y - y0[c]) / (y1[c] - y0[c])
        xc = np.sort(x0[c] + t * (x1[c] - x0[c]))
        idx = np.searchsorted(xs, xc)
        par = np.zeros(len(xs) + 1, dtype=np.int32)
        np.add.at(par, idx, 1)
        m[r] = (np.cumsum(par)[:-1] % 2) == 1
    return m


# ------------------------------------------------------------ distances
def dist_line(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    L2 = dx * dx + dy * dy
    if L2 == 0:
        return np.hypot(px - x0, py - y0)
    t = np.clip(((px - x0) * dx + (py - y0) * dy) / L2, 0, 1)
    return np.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def dist_arc(px, py, cx, cy, r, a0, sw):
    if abs(sw) >= TAU - 1e-12:
        return np.abs(np.hypot(px - cx, py - cy) - r)
    if sw < 0:
        a0, sw = a0 + sw, -sw
    ang = (np.arctan2(py - cy, px - cx) - a0) % TAU
    on = ang <= sw
    d_on = np.abs(np.hypot(px - cx, py - cy) - r)
    ex0, ey0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    ex1, ey1 = cx + r * math.cos(a0 + sw), cy + r * math.sin(a0 + sw)
    d_end = np.minimum(np.hypot(px - ex0, py - ey0), np.hypot(px - ex1, py - ey1))
    return np.where(on, d_on, d_end)


def dist_piece(px, py, p):
    if p[0] == 'L':
        return dist_line(px, py, *p[1:5])
    return dist_arc(px, py, *p[1:6])


def piece_box(p):
    if p[0] == 'L':
        return min(p[1], p[3]), min(p[2], p[4]), max(p[1], p[3]), max(p[2], p[4])
    _, cx, cy, r, a0, sw = p
    if abs(sw) >= TAU - 1e-12:
        return cx - r, cy - r, cx + r, cy + r
    pts = [ends(p)[0], ends(p)[1]]
    lo, s = (a0, sw) if sw > 0 else (a0 + sw, -sw)
    for k in range(8):
        a = k * math.pi / 2
        if (a - lo) % TAU <= s:
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    xs, ys = zip(*pts)
    return min(xs), min(ys), max(xs), max(ys)


class Grid:
    def __init__(self, x0, y0, x1, y1, h):
        self.h = h
        self.x0, self.y0 = x0, y0
        self.nx = int(math.ceil((x1 - x0) / h))
        self.ny = int(math.ceil((y1 - y0) / h))
        self.xs = x0 + (np.arange(self.nx) + 0.5) * h
        self.ys = y0 + (np.arange(self.ny) + 0.5) * h

    def window(self, bx0, by0, bx1, by1):
        i0 = max(0, int(math.floor((bx0 - self.x0) / self.h)))
        i1 = min(self.nx, int(math.ceil((bx1 - self.x0) / self.h)) + 1)
        j0 = max(0, int(math.floor((by0 - self.y0) / self.h)))
        j1 = min(self.ny, int(math.ceil((by1 - self.y0) / self.h)) + 1)
        return j0, j1, i0, i1

    def centres(self, j0, j1, i0, i1):
        return np.meshgrid(self.xs[i0:i1], self.ys[j0:j1])


def band_distance(grid, pcs, band):
    """Exact distance of cell centres to the pieces, inf beyond `band`."""
    d = np.full((grid.ny, grid.nx), np.inf)
    for p in pcs:
        bx0, by0, bx1, by1 = piece_box(p)
        j0, j1, i0, i1 = grid.window(bx0 - band, by0 - band, bx1 + band, by1 + band)
        if j0 >= j1 or i0 >= i1:
            continue
        # large windows: go by row strips to keep memory down
        step = max(1, 4_000_000 // max(1, i1 - i0))
        for js in range(j0, j1, step):
            je = min(j1, js + step)
            X, Y = grid.centres(js, je, i0, i1)
            dd = dist_piece(X, Y, p)
            sub = d[js:je, i0:i1]
            np.minimum(sub, dd, out=sub)
    d[d > band] = np.inf
    return d


# ----------------------------------------------------------------- NC
WORD = re.compile(r'([A-Z])\s*([-+]?(?:\d+\.?\d*|\.\d+))')


def parse_nc(text):
    """Moves: dict(g, x0,y0,z0, x1,y1,z1, arc=(cx,cy,r,a0,sweep) or None, line)."""
    moves, notes = [], []
    x = y = z = 0.0
    known = False
    motion, absolute = 0, True
    for ln, raw in enumerate(text.splitlines(), 1):
        s = re.sub(r'\([^)]*\)', '', raw.upper()).strip()
        s = s.split(';')[0]
        if not s or s.startswith('%') or s.startswith('O'):
            continue
        words = WORD.findall(s)
        gs = [float(v) for k, v in words if k == 'G']
        w = {k: float(v) for k, v in words if k != 'G'}
        setpos = False
        for g in gs:
            gi = int(round(g))
            if gi in (0, 1, 2, 3):
                motion = gi
            elif gi == 90:
                absolute = True
            elif gi == 91:
                absolute = False
            elif gi == 92:
                setpos = True
            elif gi in (41, 42):
                notes.append(f'line {ln}: cutter compensation G{gi} (not modelled)')
            elif gi in (73, 74, 76, 81, 82, 83, 84, 85, 86, 87, 88, 89):
                notes.append(f'line {ln}: canned cycle G{gi} (not modelled)')
        if not any(k in w for k in 'XYZ'):
            continue
        nx = (w['X'] if absolute else x + w['X']) if 'X' in w else x
        ny = (w['Y'] if absolute else y + w['Y']) if 'Y' in w else y
        nz = (w['Z'] if absolute else z + w['Z']) if 'Z' in w else z
        if setpos:
            x, y, z = nx, ny, nz
            continue
        if not known:
            # the first positioning: from nowhere; take it as the start
            moves.append(dict(g=0, x0=nx, y0=ny, z0=100.0, x1=nx, y1=ny, z1=nz, arc=None, line=ln, first=True))
            x, y, z = nx, ny, nz
            known = True
            continue
        arc = None
        if motion in (2, 3) and ('X' in w or 'Y' in w or 'I' in w or 'J' in w or 'R' in w):
            ccw = motion == 3
            if 'I' in w or 'J' in w:
                cx, cy = x + w.get('I', 0.0), y + w.get('J', 0.0)
                r = math.hypot(x - cx, y - cy)
                r2 = math.hypot(nx - cx, ny - cy)
                if abs(r - r2) > 0.002 + 1e-4 * r:
                    notes.append(f'line {ln}: arc radii differ by {abs(r - r2):.4f}')
            elif 'R' in w:
                R = w['R']
                c = math.hypot(nx - x, ny - y)
                r = abs(R)
                if c > 2 * r + 1e-6 or c == 0:
                    notes.append(f'line {ln}: bad R arc')
                    r = max(r, c / 2)
                h = math.sqrt(max(r * r - c * c / 4, 0))
                mx, my = (x + nx) / 2, (y + ny) / 2
                ux, uy = -(ny - y) / c, (nx - x) / c  # left normal
                # small arc (R>0): centre left of chord for ccw
                side = 1 if ccw else -1
                if R < 0:
                    side = -side
                cx, cy = mx + side * h * ux, my + side * h * uy
            else:
                cx, cy, r = x, y, 0
            a0 = math.atan2(y - cy, x - cx)
            a1 = math.atan2(ny - cy, nx - cx)
            sw = (a1 - a0) % TAU if ccw else -((a0 - a1) % TAU)
            if abs(sw) < 1e-9 and math.hypot(nx - x, ny - y) < 1e-9:
                sw = TAU if ccw else -TAU
            arc = (cx, cy, r, a0, sw)
        moves.append(dict(g=motion, x0=x, y0=y, z0=z, x1=nx, y1=ny, z1=nz, arc=arc, line=ln, first=False))
        x, y, z = nx, ny, nz
    return moves, notes


def move_piece(m):
    if m['arc'] is not None:
        return ('A',) + tuple(m['arc'])
    return ('L', m['x0'], m['y0'], m['x1'], m['y1'])


# ------------------------------------------------------------ the check
def run(args):
    pcs, circles = pieces_of_dxf(args.profile)
    loops, opens = chain_loops(pcs)
    loops += circles
    if not loops:
        return {'error': 'no closed loop in the profile'}
    R = args.tool / 2
    text = open(args.program, encoding='latin-1').read()
    moves, notes = parse_nc(text)
    ext = np.array([piece_box(p) for lp in loops for p in lp])
    bx0, by0 = ext[:, 0].min(), ext[:, 1].min()
    bx1, by1 = ext[:, 2].max(), ext[:, 3].max()
    size = max(bx1 - bx0, by1 - by0)
    h = args.cell if args.cell else min(size / 2500, R / 12)
    margin = 2 * args.tool + 4 * h
    # the grid also covers every move (a path far outside still shows)
    mx = [v for m in moves for v in (m['x0'], m['x1'])]
    my = [v for m in moves for v in (m['y0'], m['y1'])]
    gx0, gy0 = min(bx0, min(mx)) - margin, min(by0, min(my)) - margin
    gx1, gy1 = max(bx1, max(mx)) + margin, max(by1, max(my)) + margin
    while (gx1 - gx0) / h * (gy1 - gy0) / h > 12e6:
        h *= 1.25
    grid = Grid(gx0, gy0, gx1, gy1, h)
    chord = min(h / 20, 1e-3)

    boundary = [p for lp in loops for p in lp]
    if args.op == 'pocket':
        areas = [loop_area(lp) for lp in loops]
        wi = int(np.argmax(areas))
        wall = loops[wi]
        islands = [lp for k, lp in enumerate(loops) if k != wi]
        free = inside_mask(loop_edges(wall, chord), grid.xs, grid.ys)
        for isl in islands:
            free &= ~inside_mask(loop_edges(isl, chord), grid.xs, grid.ys)
    else:
        if len(loops) != 1:
            notes.append(f'{len(loops)} loops in a contour profile; using the first')
        lp = loops[0]
        ins = inside_mask(loop_edges(lp, chord), grid.xs, grid.ys)
        # the side the path runs on: the middle of the first cutting move
        # that neither starts nor ends at the approach point
        ax, ay = moves[0]['x1'], moves[0]['y1']
        px, py = ax, ay
        for m in moves[1:]:
            if m['g'] == 0 or (m['x0'], m['y0']) == (m['x1'], m['y1']):
                continue
            if math.hypot(m['x0'] - ax, m['y0'] - ay) < 0.002 or math.hypot(m['x1'] - ax, m['y1'] - ay) < 0.002:
                continue
            px, py = (m['x0'] + m['x1']) / 2, (m['y0'] + m['y1']) / 2
            break
        i = min(grid.nx - 1, max(0, int((px - gx0) / h)))
        j = min(grid.ny - 1, max(0, int((py - gy0) / h)))
        a_inside = bool(ins[j, i])
        free = ins if a_inside else ~ins
        boundary = lp
    part = ~free
    band = R + 4 * h + args.tol
    dist = band_distance(grid, boundary, band)

    top = args.top
    ztol = 1e-4
    removed = np.full((grid.ny, grid.nx), np.inf, dtype=np.float64)
    rapid_hits = []
    end_z = -args.depth
    ax0, ay0 = moves[0]['x1'], moves[0]['y1']
    path_cut = np.zeros((grid.ny, grid.nx), dtype=bool)
    for k, m in enumerate(moves):
        if m.get('first'):
            continue
        zlo = min(m['z0'], m['z1'])
        if zlo >= top - ztol:
            continue
        p = move_piece(m)
        bx = piece_box(p)
        j0, j1, i0, i1 = grid.window(bx[0] - R - h, bx[1] - R - h, bx[2] + R + h, bx[3] + R + h)
        if j0 >= j1 or i0 >= i1:
            continue
        X, Y = grid.centres(j0, j1, i0, i1)
        d = dist_piece(X, Y, p)
        touched = d <= R
        sub = removed[j0:j1, i0:i1]
        if m['g'] == 0:
            # material above the tool's bottom that was not cut before
            mat = touched & (sub > zlo + ztol)
            if mat.any():
                xs, ys = X[mat], Y[mat]
                rapid_hits.append(dict(line=m['line'], z=zlo, cells=int(mat.sum()), area=float(mat.sum() * h * h),
                                       at=(float(xs.mean()), float(ys.mean()))))
        np.minimum(sub, np.where(touched, zlo, np.inf), out=sub)
        if not (math.hypot(m['x0'] - ax0, m['y0'] - ay0) < 0.002 or math.hypot(m['x1'] - ax0, m['y1'] - ay0) < 0.002):
            path_cut[j0:j1, i0:i1] |= touched

    cut_any = removed < top - ztol
    cut_final = removed <= end_z + 1e-3
    res = {'profile': args.profile, 'program': args.program, 'op': args.op, 'tool': args.tool, 'cell': h,
           'grid': [grid.nx, grid.ny], 'loops': len(loops), 'open_chains': len(opens), 'moves': len(moves),
           'notes': notes[:10]}
    # gouge: removed part material, by its exact distance from the boundary
    g = cut_any & part
    if g.any():
        dd = np.where(g, dist, 0)
        gouge = float(np.max(np.where(np.isinf(dd), band, dd)))
        jj, ii = np.unravel_index(np.argmax(np.where(np.isinf(dd), band, dd)), dd.shape)
        res['gouge'] = gouge
        res['gouge_at'] = (float(grid.xs[ii]), float(grid.ys[jj]))
    else:
        res['gouge'] = 0.0
    g2 = path_cut & part
    res['gouge_off_approach'] = float(np.max(np.where(np.isinf(dist), band, dist)[g2])) if g2.any() else 0.0
    res['rapids_through_material'] = rapid_hits[:10]
    res['rapid_count'] = len(rapid_hits)

    if args.op == 'pocket':
        valid = free & (dist >= R + args.tol)
        if valid.any():
            reach = ndimage.distance_transform_edt(~valid) * h <= R
        else:
            reach = np.zeros_like(valid)
        resid = reach & free & ~cut_final
        lab, n = ndimage.label(resid, structure=np.ones((3, 3)))
        best = None
        if n:
            counts = np.bincount(lab.ravel())[1:]
            # thickness: farthest residual cell from any cut cell
            dcut = ndimage.distance_transform_edt(~cut_final) * h
            order = np.argsort(counts)[::-1][:5]
            patches = []
            for o in order:
                msk = lab == o + 1
                jj, ii = np.nonzero(msk)
                patches.append(dict(area=float(counts[o] * h * h), cells=int(counts[o]),
                                    depth=float(dcut[msk].max()),
                                    at=(float(grid.xs[ii].mean()), float(grid.ys[jj].mean()))))
            best = patches
        res['residual_total'] = float(resid.sum() * h * h)
        res['residual_patches'] = best or []
        res['reachable_area'] = float((reach & free).sum() * h * h)
        res['cut_area'] = float((cut_final & free).sum() * h * h)
    else:
        # distance of the tool centre from the loop along the cutting moves
        ax, ay = moves[0]['x1'], moves[0]['y1']
        dmin, dmax, worst = np.inf, -np.inf, None
        for m in moves:
            if m['g'] == 0 or m.get('first'):
                continue
            if abs(m['z0'] - end_z) > 1e-3 or abs(m['z1'] - end_z) > 1e-3:
                continue
            if math.hypot(m['x0'] - ax, m['y0'] - ay) < 0.002 or math.hypot(m['x1'] - ax, m['y1'] - ay) < 0.002:
                continue
            p = move_piece(m)
            L = abs(p[5]) * p[3] if p[0] == 'A' else math.hypot(p[3] - p[1], p[4] - p[2])
            n = max(2, int(L / min(h, R / 20)) + 1)
            t = np.linspace(0, 1, n)
            if p[0] == 'L':
                X = p[1] + t * (p[3] - p[1])
                Y = p[2] + t * (p[4] - p[2])
            else:
                a = p[4] + t * p[5]
                X = p[1] + p[3] * np.cos(a)
                Y = p[2] + p[3] * np.sin(a)
            d = np.full(n, np.inf)
            for q in boundary:
                d = np.minimum(d, dist_piece(X, Y, q))
            if d.min() < dmin:
                dmin = float(d.min())
                worst = (m['line'], float(X[np.argmin(d)]), float(Y[np.argmin(d)]))
            dmax = max(dmax, float(d.max()))
        # the contour's coverage: boundary points farther than R from every
        # cutting move at depth (lead moves excluded); sharp corners where
        # the tool cannot reach show as short runs
        cutp = [move_piece(m) for m in moves if m['g'] != 0 and not m.get('first')
                and abs(m['z0'] - end_z) <= 1e-3 and abs(m['z1'] - end_z) <= 1e-3
                and not (math.hypot(m['x0'] - ax, m['y0'] - ay) < 0.002 or math.hypot(m['x1'] - ax, m['y1'] - ay) < 0.002)]
        runs, total = [], 0.0
        for q in boundary:
            L = abs(q[5]) * q[3] if q[0] == 'A' else math.hypot(q[3] - q[1], q[4] - q[2])
            n = max(2, int(L / min(h, R / 20)) + 1)
            t = np.linspace(0, 1, n)
            if q[0] == 'L':
                X, Y = q[1] + t * (q[3] - q[1]), q[2] + t * (q[4] - q[2])
            else:
                a = q[4] + t * q[5]
                X, Y = q[1] + q[3] * np.cos(a), q[2] + q[3] * np.sin(a)
            d = np.full(n, np.inf)
            for p in cutp:
                d = np.minimum(d, dist_piece(X, Y, p))
            far = d > R + 0.005
            if far.any():
                seg = L / (n - 1)
                total += far.sum() * seg
                # the longest run of far samples on this piece
                best = cur = 0
                for f in far:
                    cur = cur + 1 if f else 0
                    best = max(best, cur)
                runs.append((best * seg, float(X[np.argmax(d)]), float(Y[np.argmax(d)])))
        runs.sort(reverse=True)
        res['uncovered_total'] = total
        res['uncovered_runs'] = runs[:3]
        res['centre_nearest'] = dmin
        res['centre_farthest'] = dmax
        res['nearest_at'] = worst
        res['side'] = 'inside' if free is not None and a_inside else 'outside'
    return res


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('profile')
    ap.add_argument('program')
    ap.add_argument('--op', default='pocket')
    ap.add_argument('--tool', type=float, required=True)
    ap.add_argument('--depth', type=float, required=True)
    ap.add_argument('--cell', type=float, default=0)
    ap.add_argument('--top', type=float, default=0)
    ap.add_argument('--tol', type=float, default=0.002)
    args = ap.parse_args()
    print(json.dumps(run(args)))


if __name__ == '__main__':
    main()
