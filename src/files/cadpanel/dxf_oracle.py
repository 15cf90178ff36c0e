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
  dxf_oracle.py kinds OUT FILE... the entities of every block (model and
                                 paper spaces included) per kind, with the
                                 attributes of inserts as ATTRIB and the
                                 vertices of polylines as VERTEX: "block
                                 NAME" before each block's "KIND N" lines,
                                 "file PATH" before each file's blocks and
                                 "unreadable" for a file ezdxf cannot read
  dxf_oracle.py colours TABLE OUT FILE...
                                 "file PATH" before each file's lines
                                 ("unreadable" for a file ezdxf cannot
                                 read), then every entity of the model space as ezdxf's
                                 render context resolves its colour (by
                                 layer, by block, layer 0 in blocks, nested
                                 inserts and dimension blocks), one line
                                 "KIND X Y PEN" per line, arc, circle,
                                 point, text, ellipse and solid (polyline
                                 segments as lines and arcs) at its middle,
                                 centre, position or corner mean; PEN is the
                                 program's pen through TABLE: "aci" the
                                 DXF colour-number table of the DXF reader,
                                 "rgb" the colour table of the CAD-library
                                 import (over the standard ACI palette);
                                 -1 stands for the AutoPenLine pen

  dxf_oracle.py snaps FILE OUT   the object snap points of the model
                                 space's own lines, circles, arcs, light
                                 polylines, inserts and multi-line texts
                                 as ezdxf reads them,
                                 one "KIND X Y" a line: "end" for line
                                 ends, arc ends and polyline vertices,
                                 "center" for circle and arc centres,
                                 "quadrant" for the points at 0, 90, 180
                                 and 270 degrees on a circle or within an
                                 arc, "insert" for the insertion point of
                                 an insert or a multi-line text

Exit status 3 when ezdxf cannot read the file at all.
"""
import math
import sys

import ezdxf
from ezdxf import recover
from ezdxf.addons.drawing.properties import RenderContext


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


def kinds(out, paths):
    with open(out, "w") as f:
        for path in paths:
            f.write(f"file {path}\n")
            try:
                doc = ezdxf.readfile(path)
            except Exception:  # noqa: BLE001 - only a file ezdxf reads as it is
                f.write("unreadable 1\n")
                continue
            for block in doc.blocks:
                counts = {}
                for e in block:
                    t = e.dxftype()
                    counts[t] = counts.get(t, 0) + 1
                    if t == "INSERT":
                        counts["ATTRIB"] = counts.get("ATTRIB", 0) + len(e.attribs)
                    elif t == "POLYLINE":
                        counts["VERTEX"] = counts.get("VERTEX", 0) + len(e.vertices)
                f.write(f"block {block.name}\n")
                for k, v in sorted(counts.items()):
                    f.write(f"{k} {v}\n")


# The DXF reader's colour numbers (pen + 1) of the DXF colour numbers;
# every other number is 1.
ACI_PANEL = {1: 2, 2: 5, 3: 3, 4: 7, 5: 4, 6: 6, 7: 8, 9: 9, 10: 10, 11: 11, 12: 12,
             13: 13, 14: 14, 15: 15, 16: 16, 30: 11, 40: 11, 112: 12, 132: 13, 134: 4}

# The CAD-library import's pens of colours (red, green, blue).
RGB_PEN = {
    (0, 0, 0): 0, (128, 128, 128): 0, (204, 0, 0): 1, (255, 0, 0): 1,
    (0, 204, 0): 2, (0, 255, 0): 2, (0, 0, 255): 3, (204, 204, 0): 4,
    (255, 255, 0): 4, (204, 0, 204): 5, (255, 0, 255): 5, (0, 255, 191): 6,
    (0, 255, 255): 6, (255, 255, 255): 7, (204, 0, 153): 8, (204, 153, 102): 9,
    (255, 127, 0): 10, (255, 191, 0): 10, (76, 153, 76): 11, (0, 204, 102): 11,
    (0, 153, 153): 12, (0, 153, 204): 12, (0, 204, 204): 12, (176, 196, 222): 12,
    (0, 127, 255): 12, (153, 76, 76): 13, (159, 127, 255): 13,
    (132, 132, 132): 14, (192, 192, 192): 14, (51, 51, 51): 15}


class AciContext(RenderContext):
    """ezdxf's render context with every colour number kept recognisable:
    number N resolves to "#0100NN" and the foreground (colour 7, what an
    entity without a usable colour shows) to "#ffffff"."""

    def _aci_to_true_color(self, aci):
        return "#ffffff" if aci == 7 else "#0100%02x" % aci


def resolved_aci(hex_color):
    h = hex_color[1:7].lower()
    if h == "ffffff":
        return 7
    if h.startswith("0100"):
        return int(h[4:], 16)
    return None  # a true colour


def pen_of(table, aci, rgb=None):
    if table == "aci":
        return ACI_PANEL.get(aci, 1) - 1
    if rgb is None:
        rgb = ezdxf.colors.aci2rgb(aci)
    return RGB_PEN.get(tuple(rgb), -1)


def colours(table, out, paths):
    with open(out, "w") as f:
        for path in paths:
            f.write(f"file {path}\n")
            try:
                doc, _ = recover.readfile(path)
            except Exception:  # noqa: BLE001 - any failure means "no opinion"
                f.write("unreadable 1\n")
                continue
            for r in colours_one(table, doc):
                f.write(r + "\n")


def colours_one(table, doc):
    msp = doc.modelspace()
    ctx = AciContext(doc)
    ctx.set_current_layout(msp)
    rows = []

    def emit(kind, p, props):
        aci = resolved_aci(props.color)
        if aci is None:
            return
        rows.append("%s %.12g %.12g %d" % (kind, p[0], p[1], pen_of(table, aci)))

    def leaf(e, props):
        t = e.dxftype()
        if t == "LINE":
            s, n = e.dxf.start, e.dxf.end
            emit("line", ((s[0] + n[0]) / 2, (s[1] + n[1]) / 2), props)
        elif t in ("ARC", "CIRCLE"):
            emit(t.lower(), e.ocs().to_wcs(e.dxf.center), props)
        elif t == "POINT":
            emit("point", e.dxf.location, props)
        elif t in ("TEXT", "ATTRIB"):
            emit("text", e.ocs().to_wcs(e.dxf.insert), props)
        elif t == "MTEXT":
            emit("text", e.dxf.insert, props)
        elif t == "ELLIPSE":
            emit("ellipse", e.dxf.center, props)
        elif t == "SOLID":
            c = [e.ocs().to_wcs(e.dxf.get(v)) for v in ("vtx0", "vtx1", "vtx2", "vtx3")]
            emit("solid", (sum(q[0] for q in c) / 4, sum(q[1] for q in c) / 4), props)
        elif t == "LWPOLYLINE" or (t == "POLYLINE" and e.is_2d_polyline):
            for v in e.virtual_entities():
                leaf(v, props)

    def walk(entities):
        for e in entities:
            try:
                props = ctx.resolve_all(e)
            except Exception:  # noqa: BLE001 - an entity ezdxf cannot resolve
                continue
            t = e.dxftype()
            if t not in ("INSERT", "DIMENSION"):
                leaf(e, props)
                continue
            # The entities of a block reference, a dimension's block too,
            # resolve "by block" and layer 0 against it.
            ctx.push_state(props)
            try:
                if t == "INSERT":
                    for a in e.attribs:
                        leaf(a, ctx.resolve_all(a))
                    inserts = e.multi_insert() if e.mcount > 1 else [e]
                    for i in inserts:
                        walk(list(i.virtual_entities()))
                else:
                    walk(list(e.virtual_entities()))
            except Exception:  # noqa: BLE001 - a block ezdxf cannot place
                pass
            ctx.pop_state()

    walk(list(msp))
    return rows


def snaps(path, out):
    doc = ezdxf.readfile(path)
    with open(out, "w") as f:
        def put(kind, x, y):
            f.write(f"{kind} {x:.9f} {y:.9f}\n")

        def on_arc(angle, start, end):
            span = (end - start) % 360
            return (angle - start) % 360 <= span

        for e in doc.modelspace():
            t = e.dxftype()
            if t == "LINE":
                put("end", e.dxf.start.x, e.dxf.start.y)
                put("end", e.dxf.end.x, e.dxf.end.y)
            elif t in ("CIRCLE", "ARC"):
                c, r = e.dxf.center, e.dxf.radius
                put("center", c.x, c.y)
                for q in (0, 90, 180, 270):
                    if t == "CIRCLE" or on_arc(q, e.dxf.start_angle, e.dxf.end_angle):
                        put("quadrant", c.x + r * math.cos(math.radians(q)), c.y + r * math.sin(math.radians(q)))
                if t == "ARC":
                    for a in (e.dxf.start_angle, e.dxf.end_angle):
                        put("end", c.x + r * math.cos(math.radians(a)), c.y + r * math.sin(math.radians(a)))
            elif t == "LWPOLYLINE":
                for v in e.vertices_in_wcs():
                    put("end", v[0], v[1])
            elif t in ("INSERT", "MTEXT"):
                put("insert", e.dxf.insert.x, e.dxf.insert.y)


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "count":
        count(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 4 and sys.argv[1] == "audit":
        audit(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "texts":
        texts(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 3 and sys.argv[1] == "kinds":
        kinds(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) >= 4 and sys.argv[1] == "colours" and sys.argv[2] in ("aci", "rgb"):
        colours(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif len(sys.argv) == 4 and sys.argv[1] == "snaps":
        snaps(sys.argv[2], sys.argv[3])
    else:
        sys.exit(2)
