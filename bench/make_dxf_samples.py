#!/usr/bin/python3
"""Large DXF files for the open and PDF benchmarks, written with ezdxf (an
independent writer): make_dxf_samples.py FOLDER writes
  mixed_100k.dxf   100,000 entities, equal parts LINE, ARC and TEXT (R2000)
  lines_100k.dxf   100,000 LINEs (R2000)
  lines_1m.dxf     1,000,000 LINEs (R2000)
Existing files are kept."""
import os
import sys

import ezdxf


def grid(i):
    return (i % 400) * 2.0, (i // 400) * 2.0


def write(path, count, kinds):
    if os.path.exists(path):
        return
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i in range(count):
        x, y = grid(i)
        kind = kinds[i % len(kinds)]
        if kind == "LINE":
            msp.add_line((x, y), (x + 1.5, y + 1.2))
        elif kind == "ARC":
            msp.add_arc((x, y), 0.8, 15, 150)
        else:
            msp.add_text("QZ%d" % (i % 1000), height=0.8).set_placement((x, y))
    doc.saveas(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "mixed_100k.dxf"), 100000, ["LINE", "ARC", "TEXT"])
    write(os.path.join(folder, "lines_100k.dxf"), 100000, ["LINE"])
    write(os.path.join(folder, "lines_1m.dxf"), 1000000, ["LINE"])


if __name__ == "__main__":
    main()
