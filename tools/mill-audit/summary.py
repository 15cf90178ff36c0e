#!/usr/bin/python3
"""Summary of a run_audit.py record file: the runs that failed a check.

summary.py OUT.jsonl [N]   (N examples per kind, 25 by default)
Gouge: deeper than 0.005 mm plus a grid cell; gouges only from the moves to
and from the approach point (which the command line places one tool diameter
beside the first element) are listed apart. Residual: a patch larger than
0.05 mm2 (and 30 cells) and thicker than two cells. Contour: the tool centre
nearer the loop than the radius less 0.005 mm.
"""
import collections
import json
import sys


def main():
    bad = collections.defaultdict(list)
    n = 0
    stats = collections.Counter()
    worst = dict(gouge=0.0, patch=0.0, contour_short=0.0)
    for line in open(sys.argv[1]):
        r = json.loads(line)
        n += 1
        path, op, tool, xy, zz = r['job']
        key = f"{path.split('/')[-1]} {op} D{tool} xy{xy}{' zigzag' if zz else ''}"
        if 'check' not in r:
            stats['not milled'] += 1
            bad['not milled'].append(f"{key}: rc={r.get('rc')} {r.get('err', '')[:120]} {r.get('check_error', '')}")
            continue
        c = r['check']
        R = tool / 2
        h = c['cell']
        stats[op] += 1
        path_gouge = c.get('gouge_off_approach', c['gouge'])
        worst['gouge'] = max(worst['gouge'], path_gouge)
        if path_gouge > 0.005 + h:
            bad['gouge'].append(f"{key}: gouge {path_gouge:.4f} at {c.get('gouge_at')} cell {h:.4f}")
        elif c['gouge'] > 0.005 + h:
            bad['gouge at the approach point only'].append(f"{key}: gouge {c['gouge']:.4f}")
        if c['rapid_count']:
            rr = c['rapids_through_material'][0]
            bad['rapid through material'].append(
                f"{key}: {c['rapid_count']} rapids, first line {rr['line']} z {rr['z']} area {rr['area']:.3f} at {rr['at']}")
        if op == 'pocket':
            p = c['residual_patches'][0] if c['residual_patches'] else None
            if p:
                worst['patch'] = max(worst['patch'], p['area'])
            if p and p['area'] > max(0.05, 30 * h * h) and p['depth'] > 2 * h:
                bad['residual'].append(f"{key}: patch {p['area']:.3f} mm2 depth {p['depth']:.3f} at {p['at']} "
                                       f"cell {h:.4f} (reachable {c['reachable_area']:.0f}, cut {c['cut_area']:.0f})")
        else:
            short = R - c['centre_nearest']
            worst['contour_short'] = max(worst['contour_short'], short)
            if short > 0.005:
                bad['contour nearer than the radius'].append(
                    f"{key}: nearest {c['centre_nearest']:.4f} R {R} at {c['nearest_at']} side {c['side']}")
    print(n, 'runs', dict(stats), 'worst', worst)
    for k, v in bad.items():
        print(f'== {k}: {len(v)}')
        for s in v[:int(sys.argv[2]) if len(sys.argv) > 2 else 25]:
            print('  ', s)


if __name__ == '__main__':
    main()
