#!/usr/bin/env python3
"""DXF drawings of ellipses and elliptic arcs made by ezdxf, with ezdxf's
own extents of each, for the view tests.

  ellipse_fit_samples.py DIR OUT   writes the drawings into DIR and, for
      each, into OUT: "file PATH", "extmin X Y" (the header's $EXTMIN) and
      "bbox X0 Y0 X1 Y1" (ezdxf.bbox.extents of the model space, precise).
"""
import os
import sys

import ezdxf
from ezdxf import bbox

DOWN = {"extrusion": (0, 0, -1)}

SAMPLES = [
    # a whole 40 x 20 ellipse, upright
    ("whole", [dict(center=(0, 0), major_axis=(20, 0), ratio=0.5)]),
    # a whole ellipse turned by its axis (20, 10), away from the origin
    ("turned", [dict(center=(30, -15), major_axis=(20, 10), ratio=0.4)]),
    # an arc whose parameters run through 0 (5.5 to 1.0), alone
    ("through0", [dict(center=(0, 0), major_axis=(20, 0), ratio=0.5, start_param=5.5, end_param=1.0)]),
    # turned arcs through 0, one of them under a downward extrusion
    ("turned_arcs", [dict(center=(100, 40), major_axis=(-8, 6), ratio=0.3, start_param=4.0, end_param=0.7),
                     dict(center=(140, 10), major_axis=(10, 5), ratio=0.6, start_param=5.0, end_param=0.4,
                          dxfattribs=DOWN)]),
    # a large turned arc that reaches past the sheet, and a short one
    ("large_arc", [dict(center=(-300, 200), major_axis=(400, -300), ratio=0.25, start_param=2.0, end_param=5.9),
                   dict(center=(50, 50), major_axis=(5, 0), ratio=0.5, start_param=0.2, end_param=0.5)]),
]


def main():
    folder, out = sys.argv[1], sys.argv[2]
    with open(out, "w") as f:
        for name, ellipses in SAMPLES:
            doc = ezdxf.new("R2000")
            msp = doc.modelspace()
            for e in ellipses:
                msp.add_ellipse(**e)
            path = os.path.join(folder, name + ".dxf")
            doc.saveas(path)
            ext = doc.header.get("$EXTMIN", (0.0, 0.0, 0.0))
            box = bbox.extents(ezdxf.readfile(path).modelspace())
            f.write(f"file {path}\n")
            f.write(f"extmin {ext[0]!r} {ext[1]!r}\n")
            f.write(f"bbox {box.extmin.x!r} {box.extmin.y!r} {box.extmax.x!r} {box.extmax.y!r}\n")


if __name__ == "__main__":
    main()
