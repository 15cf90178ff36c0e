#!/usr/bin/python3
"""Mills profile excerpts with the command-line milling run and checks each program.

run_audit.py --bench build/bench/mill_bench --work DIR OUT.jsonl PROFILE.dxf...

Per profile, tools from the widest disc that fits (0.2, 1.0 and 1.96 of its
radius) and, where the profile has arcs, 1.6 and 2.4 of the smallest arc
radius. <stem>_p.dxf: pockets (XY steps 0.3, 0.6, 0.9 contour-parallel, 0.5
and 0.85 zigzag); others: contour milling and pockets (0.6, 0.9, zigzag 0.6);
<stem>_r.dxf: contour milling only. Every program goes through
nc_cut_check.py; one JSON line per run in OUT.jsonl. Two runs at a time.
"""
import argparse
import json
import os
import resource
import subprocess
import sys
import types
from concurrent.futures import ProcessPoolExecutor

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nc_cut_check as check  # noqa: E402

ARGS = None


def widest_disc(path):
    """Radius of the widest disc inside the pocket region (distance transform)."""
    pcs, circles = check.pieces_of_dxf(path)
    loops, _ = check.chain_loops(pcs)
    loops += circles
    areas = [check.loop_area(lp) for lp in loops]
    wi = int(np.argmax(areas))
    ext = np.array([check.piece_box(p) for lp in loops for p in lp])
    x0, y0, x1, y1 = ext[:, 0].min(), ext[:, 1].min(), ext[:, 2].max(), ext[:, 3].max()
    h = max(x1 - x0, y1 - y0) / 800
    g = check.Grid(x0, y0, x1, y1, h)
    free = check.inside_mask(check.loop_edges(loops[wi], h / 20), g.xs, g.ys)
    for k, lp in enumerate(loops):
        if k != wi:
            free &= ~check.inside_mask(check.loop_edges(lp, h / 20), g.xs, g.ys)
    d = ndimage.distance_transform_edt(np.pad(free, 1))[1:-1, 1:-1] * h
    radii = [p[3] for lp in loops for p in lp if p[0] == 'A' and abs(p[5]) < check.TAU - 1e-9]
    return float(d.max()), (min(radii) if radii else 0.0), min(x1 - x0, y1 - y0)


def jobs_for(path):
    name = os.path.basename(path)[:-4]
    mi, rad, size = widest_disc(path)
    ok = lambda v: 0.1 <= v <= 300 and v >= size / 300  # noqa: E731
    tools = {round(v, 3) for v in (mi * 0.2, mi * 1.0, mi * 1.96) if ok(v)}
    if rad > 0:
        tools |= {round(v, 3) for v in (rad * 1.6, rad * 2.4) if ok(v)}
    jobs = []
    for t in sorted(tools):
        if name.endswith('_p'):
            for xy, zz in ((0.3, False), (0.6, False), (0.9, False), (0.5, True), (0.85, True)):
                jobs.append((path, 'pocket', t, xy, zz))
            continue
        jobs.append((path, 'contour', t, 0.6, False))
        if not name.endswith('_r'):
            for xy, zz in ((0.6, False), (0.9, False), (0.6, True)):
                jobs.append((path, 'pocket', t, xy, zz))
    return jobs


def one(job):
    path, op, tool, xy, zz = job
    name = os.path.basename(path)[:-4]
    nc = os.path.join(ARGS.work, f'{name}_{op}_{tool}_{xy}{"z" if zz else ""}.nc')
    cmd = [ARGS.bench, path, nc, '--op', op, '--tool', str(tool), '--depth', '5', '--step', '5',
           '--xy-step', str(xy)] + (['--zigzag'] if zz else [])
    limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (3 << 30, 3 << 30))  # noqa: E731
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=ARGS.timeout, preexec_fn=limit)
    except subprocess.TimeoutExpired:
        return dict(job=job, bench='timeout')
    rec = dict(job=job, nc=nc, rc=p.returncode, out=p.stdout.strip()[-300:], err=p.stderr.strip()[-300:])
    if not os.path.exists(nc) or p.returncode not in (0, 3):
        return rec
    a = types.SimpleNamespace(profile=path, program=nc, op=op, tool=tool, depth=5, cell=0, top=0, tol=0.002)
    try:
        rec['check'] = check.run(a)
    except Exception as e:  # the checker's own trouble goes into the record
        rec['check_error'] = repr(e)
    return rec


def init(args):
    global ARGS
    ARGS = args


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--bench', required=True)
    ap.add_argument('--work', required=True, help='folder for the NC programs')
    ap.add_argument('--timeout', type=float, default=300)
    ap.add_argument('out')
    ap.add_argument('profiles', nargs='+')
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    jobs = [j for f in args.profiles for j in jobs_for(f)]
    print(len(jobs), 'runs', file=sys.stderr)
    with open(args.out, 'w') as f, ProcessPoolExecutor(2, initializer=init, initargs=(args,)) as ex:
        for rec in ex.map(one, jobs):
            f.write(json.dumps(rec) + '\n')
            f.flush()


if __name__ == '__main__':
    main()
