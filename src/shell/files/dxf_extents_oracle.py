#!/usr/bin/env python3
"""The extents of DXF drawings as ezdxf sees them, for the view tests.

  dxf_extents_oracle.py OUT FILE...   for each file: "file PATH", then
      "extmin X Y" (the header's $EXTMIN, 0 0 without one) and
      "bbox X0 Y0 X1 Y1", the box of the model space's entities with
      blocks expanded; infinite lines (XLINE, RAY) stay out, since they
      have no extent, and texts count with their insertion points (their
      glyphs depend on fonts). "unreadable 1" for a file ezdxf cannot read.
"""
import sys

from ezdxf import bbox, recover
from ezdxf.math import BoundingBox

INFINITE = {"XLINE", "RAY"}
TEXTS = {"TEXT", "MTEXT", "ATTRIB", "ATTDEF"}


def add(box, entities, depth=0):
    for e in entities:
        kind = e.dxftype()
        if kind in INFINITE:
            continue
        if kind in TEXTS:
            box.extend([e.dxf.insert])
        elif kind == "INSERT" and depth < 16:
            add(box, e.virtual_entities(), depth + 1)
            add(box, e.attribs, depth + 1)
        else:
            part = bbox.extents([e], fast=True)
            if part.has_data:
                box.extend([part.extmin, part.extmax])


def one(path, f):
    doc, _ = recover.readfile(path)
    ext = doc.header.get("$EXTMIN", (0.0, 0.0, 0.0))
    f.write(f"extmin {ext[0]!r} {ext[1]!r}\n")
    box = BoundingBox()
    add(box, doc.modelspace())
    if box.has_data:
        f.write(f"bbox {box.extmin.x!r} {box.extmin.y!r} {box.extmax.x!r} {box.extmax.y!r}\n")


def main():
    with open(sys.argv[1], "w") as f:
        for path in sys.argv[2:]:
            f.write(f"file {path}\n")
            try:
                one(path, f)
            except Exception:  # noqa: BLE001 - any failure means "no opinion"
                f.write("unreadable 1\n")


if __name__ == "__main__":
    main()
