#!/usr/bin/python3
"""The checker's own test: hand-written programs, right ones and ones with a
known fault, each with what nc_cut_check.py must say. Prints one line per
case and exits 1 when a case is misjudged. Works in a temporary folder.
"""
import math
import os
import sys
import tempfile
import types

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nc_cut_check as check  # noqa: E402

R = 3.0  # tool D6


def profiles(folder):
    rect = [((0, 0), (40, 0)), ((40, 0), (40, 30)), ((40, 30), (0, 30)), ((0, 30), (0, 0))]
    d = ezdxf.new()
    for a, b in rect:
        d.modelspace().add_line(a, b)
    d.modelspace().add_circle((20, 15), 4)
    d.saveas(os.path.join(folder, 'pocket.dxf'))
    d = ezdxf.new()
    for a, b in rect:
        d.modelspace().add_line(a, b)
    d.saveas(os.path.join(folder, 'rect.dxf'))


def pocket(drop_row=None, island_r=7.0, rapid_across=False, incremental=False, r_arcs=False):
    """Rows at 3.6 mm clipped round the island's keep-out circle, then the
    wall ring at R and the island ring at `island_r` (R + 4 is right)."""
    lines = ['%', 'O0001', 'G90G00X3.Y3.', 'G43Z50.H01', 'S1000M03', 'Z3.']
    cur = [3.0, 3.0, 3.0]

    def go(g, x=None, y=None, z=None, extra=''):
        new = [cur[0] if x is None else x, cur[1] if y is None else y, cur[2] if z is None else z]
        given = (x is not None, y is not None, z is not None)
        words = ''.join('%s%.4f' % (k, (v - c) if incremental else v)
                        for k, v, c, g_ in zip('XYZ', new, cur, given) if g_)
        lines.append(('G91' if incremental else 'G90') + 'G%02d' % g + words + extra)
        cur[:] = new

    for k, y in enumerate([3 + 3.6 * k for k in range(7)] + [27.0]):
        if k == drop_row:
            continue
        spans = [(3, 37)]
        if abs(y - 15) < 7:
            w = math.sqrt(49 - (y - 15) ** 2)
            spans = [(3, 20 - w), (20 + w, 37)]
        for a, b in spans:
            go(0, z=3)
            go(0, x=a, y=y)
            go(1, z=-5, extra='F100')
            go(1, x=b, extra='F500')
    go(0, z=3)
    go(0, x=3, y=3)
    go(1, z=-5)
    for x, y in ((37, 3), (37, 27), (3, 27), (3, 3)):
        go(1, x=x, y=y)
    go(0, z=3)
    go(0, x=20 + island_r, y=15)
    go(1, z=-5)
    if r_arcs:
        go(2, x=20 - island_r, y=15, extra='R%.4f' % island_r)
        go(2, x=20 + island_r, y=15, extra='R%.4f' % island_r)
    else:
        go(2, x=20 + island_r, y=15, extra='I%.4fJ0.' % -island_r)
    if rapid_across:
        go(0, x=20 - island_r, y=15)
    go(0, z=50)
    lines += ['M30', '%']
    return '\n'.join(lines) + '\n'


def contour(drop_right=False, chamfer=False):
    """Outside the rectangle at R, clockwise, round corners, from and back to
    the approach point (-6, 15)."""
    c = ['G90G00X-6.Y15.', 'Z3.', 'G01Z-5.F100', 'G01X-3.Y15.F500', 'G01X-3.Y30.', 'G02X0.Y33.I3.J0.',
         'G01X40.Y33.', 'G01X43.Y30.' if chamfer else 'G02X43.Y30.I0.J-3.']
    if not drop_right:
        c.append('G01X43.Y0.')
    c += ['G02X40.Y-3.I-3.J0.', 'G01X0.Y-3.', 'G02X-3.Y0.I0.J3.', 'G01X-3.Y15.', 'G01X-6.Y15.', 'G00Z50.']
    return '\n'.join(c) + '\n'


CASES = [
    # name, profile, op, program, judge
    ('pocket right', 'pocket.dxf', 'pocket', pocket(),
     lambda r: r['gouge'] == 0 and not r['residual_patches'] and r['rapid_count'] == 0),
    ('pocket right, incremental', 'pocket.dxf', 'pocket', pocket(incremental=True),
     lambda r: r['gouge'] == 0 and not r['residual_patches'] and r['rapid_count'] == 0),
    ('pocket right, R arcs', 'pocket.dxf', 'pocket', pocket(r_arcs=True),
     lambda r: r['gouge'] == 0 and not r['residual_patches'] and r['rapid_count'] == 0),
    ('island ring 0.05 too near', 'pocket.dxf', 'pocket', pocket(island_r=6.95),
     lambda r: abs(r['gouge'] - 0.05) < 0.02 and not r['residual_patches']),
    ('a row left out', 'pocket.dxf', 'pocket', pocket(drop_row=5),
     lambda r: r['gouge'] == 0 and r['residual_patches'] and r['residual_patches'][0]['area'] > 5),
    ('rapid across the island at depth', 'pocket.dxf', 'pocket', pocket(rapid_across=True),
     lambda r: r['rapid_count'] == 1 and r['gouge'] > 3),
    ('contour right', 'rect.dxf', 'contour', contour(),
     lambda r: r['gouge'] == 0 and abs(r['centre_nearest'] - R) < 1e-6 and r['uncovered_total'] == 0
     and r['side'] == 'outside'),
    ('contour with a chamfered corner', 'rect.dxf', 'contour', contour(chamfer=True),
     lambda r: r['gouge_off_approach'] > 0.5 and r['centre_nearest'] < R - 0.5),
    ('contour without its right side', 'rect.dxf', 'contour', contour(drop_right=True),
     lambda r: r['uncovered_total'] > 20),
]


def main():
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        profiles(folder)
        for name, prof, op, text, judge in CASES:
            nc = os.path.join(folder, 'case.nc')
            with open(nc, 'w') as f:
                f.write(text)
            a = types.SimpleNamespace(profile=os.path.join(folder, prof), program=nc, op=op, tool=2 * R, depth=5,
                                      cell=0.05, top=0, tol=0.002)
            r = check.run(a)
            ok = bool(judge(r))
            failed += not ok
            print('ok  ' if ok else 'FAIL', name, {k: r.get(k) for k in ('gouge', 'rapid_count', 'residual_total',
                                                                        'centre_nearest', 'uncovered_total')})
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
