#!/usr/bin/env python3
"""Independent view of a DXF file through ezdxf, for the reader and writer tests.

  dxf_oracle.py count OUT FILE... model-space entities per type, with the
                                 lines, circles and arcs the panel keeps;
                                 "file PATH" before each file's lines and
                                 "unreadable" for a file ezdxf cannot read
  dxf_oracle.py audit FILE OUT   reads FILE strictly and audits it; writes
                                 "errors N" and one line per entity
  dxf_oracle.py texts FILE OUT   reads FILE strictly; writes (UTF-8)
                                 "encoding NAME", then each layer name as
                                 "layer NAME" and each TEXT value as
                                 "text VALUE", as ezdxf decodes them

Exit status 3 when ezdxf cannot read the file at all.
"""
import math
import sys

import ezdxf
from ezdxf import recover


def count(out, paths):
    with open(out, "w") as f:
        for path in paths:
            f.write(f"file {path}\n")
            try:
                count_one(path, f)
            except Exception:  # noqa: BLE001 - any failure means "no opinion"
                f.write("unreadable 1\n")


def count_one(path, f):
    doc, _ = recover.readfile(path)
    msp = doc.modelspace()
    counts = {}
    for e in msp:
        t = e.dxftype()
        counts[t] = counts.get(t, 0) + 1
    # What the panel keeps of the plain entities (its own refusals applied).
    lines = sum(1 for e in msp.query("LINE")
                if math.hypot(e.dxf.end[0] - e.dxf.start[0], e.dxf.end[1] - e.dxf.start[1]) >= 0.00005)
    circles = sum(1 for e in msp.query("CIRCLE") if e.dxf.radius >= 0.00005)
    arcs = sum(1 for e in msp.query("ARC") if e.dxf.radius >= 0.00005)
    texts = len(msp.query("TEXT")) + len(msp.query("MTEXT"))
    for k, v in sorted(counts.items()):
        f.write(f"{k} {v}\n")
    f.write(f"kept_lines {lines}\nkept_circles {circles}\nkept_arcs {arcs}\n")
    f.write(f"kept_texts {texts}\n")


def audit(path, out):
    try:
        doc = ezdxf.readfile(path)
    except Exception as exc:  # noqa: BLE001
        with open(out, "w") as f:
            f.write(f"unreadable {exc}\n")
        sys.exit(3)
    auditor = doc.audit()
    with open(out, "w") as f:
        f.write(f"errors {len(auditor.errors)}\n")
        for e in doc.modelspace():
            t = e.dxftype()
            layer = e.dxf.layer
            if t == "LINE":
                f.write("LINE %s %.9f %.9f %.9f %.9f\n" % (layer, e.dxf.start[0], e.dxf.start[1],
                                                          e.dxf.end[0], e.dxf.end[1]))
            elif t == "CIRCLE":
                f.write("CIRCLE %s %.9f %.9f %.9f\n" % (layer, e.dxf.center[0], e.dxf.center[1],
                                                       e.dxf.radius))
            elif t == "ARC":
                f.write("ARC %s %.9f %.9f %.9f %.9f %.9f\n" % (
                    layer, e.dxf.center[0], e.dxf.center[1], e.dxf.radius,
                    e.dxf.start_angle, e.dxf.end_angle))
            elif t == "POINT":
                f.write("POINT %s %.9f %.9f\n" % (layer, e.dxf.location[0], e.dxf.location[1]))
            elif t == "TEXT":
                f.write("TEXT %s %.9f %.9f %.9f %.9f\n" % (layer, e.dxf.insert[0], e.dxf.insert[1],
                                                          e.dxf.height, e.dxf.rotation))
            else:
                f.write(f"{t} {layer}\n")


def texts(path, out):
    try:
        doc = ezdxf.readfile(path)
    except Exception as exc:  # noqa: BLE001
        with open(out, "w", encoding="utf-8") as f:
            f.write(f"unreadable {exc}\n")
        sys.exit(3)
    with open(out, "w", encoding="utf-8", errors="backslashreplace") as f:
        f.write(f"encoding {doc.encoding}\n")
        for layer in doc.layers:
            f.write(f"layer {layer.dxf.name}\n")
        for e in doc.modelspace().query("TEXT"):
            f.write(f"text {e.dxf.text}\n")


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "count":
        count(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 4 and sys.argv[1] == "audit":
        audit(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "texts":
        texts(sys.argv[2], sys.argv[3])
    else:
        sys.exit(2)
