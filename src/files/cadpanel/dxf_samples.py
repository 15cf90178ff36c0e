#!/usr/bin/env python3
"""DXF files of every kind ezdxf writes, and ezdxf's own view of them.

  dxf_samples.py make DIR        writes the sample files into DIR and their
                                 names (one a line) into DIR/list.txt
  dxf_samples.py truth OUT FILE...
                                 for each file "file PATH", then what ezdxf
                                 makes of its model space when every block
                                 reference, dimension and polyline is
                                 resolved into its pieces (MINSERT cells,
                                 attributes, nested blocks, the arbitrary
                                 axis of OCS entities applied):
                                   "LINE N", "ARC N", "CIRCLE N",
                                   "ELLIPSE N", "POINT N", "SOLID N",
                                   "TEXT N" (one per text line)
                                   "other KIND N" for every other kind
                                   "widths N" polylines with widths
                                   "ext X0 Y0 X1 Y1" the extents of the
                                   lines, arcs, circles, ellipses, points
                                   and solids
                                   "all X0 Y0 X1 Y1" the extents of every
                                   piece but the texts
                                   "shown X0 Y0 X1 Y1" the extents of
                                   the pieces on layers neither off nor
                                   frozen (nor placed by an insert on one)
                                   "short N" lines shorter than 0.001
                                   (not of length 0)
                                   "hidden NAME" each layer off or frozen
                                   "ends X0 Y0 X1 Y1" where each elliptic
                                   arc starts and ends
                                   "solid X0 Y0 X1 Y1" the extents of each
                                   solid
                                   "text STRING" each text line (UTF-8)
"""
import math
import os
import sys

import ezdxf
from ezdxf import bbox
from ezdxf.math import Vec3

VERSIONS = ["R12", "R2000", "R2007", "R2018"]
JP = "取付板"


def basic(doc, msp, ver):
    msp.add_line((0, 0), (100, 20))
    msp.add_circle((50, 50), 10)
    msp.add_arc((120, 40), 15, 30, 200)
    msp.add_point((5, 90))
    msp.add_text("BASIC", dxfattribs={"height": 2.5, "insert": (10, 70)})
    msp.add_solid([(0, -20), (10, -20), (0, -10), (10, -10)])
    if ver == "R12":
        msp.add_polyline2d([(0, 100), (20, 100), (20, 120)], dxfattribs={"closed": True})
        p = msp.add_polyline2d([(30, 100), (50, 100)])
        p.vertices[0].dxf.bulge = 0.5
    else:
        msp.add_lwpolyline([(0, 100, 0, 0, 0), (20, 100, 0, 0, 0.5), (20, 120, 0, 0, 0)], format="xyseb",
                           close=True)
        msp.add_ellipse((150, 0), major_axis=(20, 10), ratio=0.4, start_param=0.2, end_param=4.0)
        msp.add_ellipse((200, 0), major_axis=(0, 15), ratio=0.5)


def blocks(doc, msp, ver):
    a = doc.blocks.new("PART_A")
    a.add_line((0, 0), (10, 0))
    a.add_circle((5, 5), 3)
    a.add_arc((0, 0), 4, 0, 90)
    a.add_text("A", dxfattribs={"height": 1, "insert": (1, 1)})
    b = doc.blocks.new("PART_B", base_point=(2, 1))
    b.add_blockref("PART_A", (20, 0), dxfattribs={"rotation": 45})
    b.add_line((0, 0), (0, 10))
    if ver != "R12":
        b.add_ellipse((5, 5), major_axis=(4, 0), ratio=0.5)
    c = doc.blocks.new("TAGGED")
    c.add_line((0, 0), (5, 5))
    c.add_attdef("NO", (0, -2), dxfattribs={"height": 1})
    msp.add_blockref("PART_A", (0, 0))
    msp.add_blockref("PART_A", (40, 0), dxfattribs={"rotation": 30})
    msp.add_blockref("PART_A", (80, 0), dxfattribs={"xscale": -1})
    msp.add_blockref("PART_A", (120, 0), dxfattribs={"xscale": 2, "yscale": 1})
    msp.add_blockref("PART_B", (0, 60), dxfattribs={"rotation": 90, "xscale": 1.5, "yscale": 1.5})
    m = msp.add_blockref("PART_A", (0, 120), dxfattribs={"rotation": 10})
    m.dxf.row_count = 2
    m.dxf.column_count = 3
    m.dxf.row_spacing = 15
    m.dxf.column_spacing = 20
    t = msp.add_blockref("TAGGED", (160, 40))
    t.add_attrib("NO", "7", (160, 38), dxfattribs={"height": 1})


def ocs(doc, msp, ver):
    down = {"extrusion": (0, 0, -1)}
    msp.add_circle((30, 10), 5, dxfattribs=down)
    msp.add_arc((60, 10), 8, 10, 100, dxfattribs=down)
    msp.add_text("M", dxfattribs={"height": 3, "insert": (20, 40), "rotation": 20, **down})
    msp.add_line((0, 0), (5, 0))
    if ver == "R12":
        p = msp.add_polyline2d([(10, 60), (40, 60), (40, 80)], dxfattribs=down)
        p.vertices[0].dxf.bulge = 0.4
    else:
        msp.add_lwpolyline([(10, 60, 0, 0, 0.4), (40, 60, 0, 0, 0), (40, 80, 0, 0, 0)], format="xyseb",
                           dxfattribs={"elevation": 2, **down})
    blk = doc.blocks.new("MIRROR")
    blk.add_line((0, 0), (10, 2))
    blk.add_circle((4, 4), 2)
    msp.add_blockref("MIRROR", (70, 40), dxfattribs=down)


def japanese(doc, msp, ver):
    doc.layers.add("図面枠")
    msp.add_text(JP, dxfattribs={"height": 5, "insert": (0, 0), "layer": "図面枠"})
    msp.add_text("\\U+53d6\\U+4ed8 \\U+2205 10", dxfattribs={"height": 5, "insert": (0, 20)})
    msp.add_text("%%c20 %%d %%p", dxfattribs={"height": 5, "insert": (0, 40)})
    msp.add_line((0, -5), (60, -5), dxfattribs={"layer": "図面枠"})
    if ver != "R12":
        msp.add_mtext("本体{\\C1;赤}\\P二行目", dxfattribs={"char_height": 4, "insert": (0, 80)})


def mtext(doc, msp, ver):
    msp.add_mtext("\\H2x;Big\\Pline {\\C1;red} \\S1/2; end", dxfattribs={"char_height": 3, "insert": (0, 0)})
    long_text = " ".join(f"word{i}" for i in range(120))
    msp.add_mtext(long_text, dxfattribs={"char_height": 2, "insert": (0, 50)})
    msp.add_mtext("TURNED", dxfattribs={"char_height": 3, "insert": (50, 0), "rotation": 90})
    msp.add_line((0, -10), (100, -10))


def unread(doc, msp, ver):
    msp.add_line((0, 0), (10, 0))
    msp.add_trace([(0, 10), (10, 10), (0, 12), (10, 12)])
    msp.add_3dface([(20, 0), (30, 0), (30, 10), (20, 10)])
    if ver == "R12":
        p = msp.add_polyline2d([(40, 0), (60, 0), (60, 20)])
        p.dxf.default_start_width = 1
        p.dxf.default_end_width = 1
        return
    msp.add_spline([(0, 30), (10, 40), (20, 30), (30, 45)])
    h = msp.add_hatch(color=3)
    h.paths.add_polyline_path([(50, 30), (70, 30), (70, 50), (50, 50)], is_closed=True)
    msp.add_lwpolyline([(80, 0), (100, 0), (100, 20)], dxfattribs={"const_width": 0.8})
    msp.add_leader([(0, 60), (10, 70), (20, 70)])
    msp.add_wipeout([(30, 60), (40, 60), (40, 70), (30, 70)])
    image_def = doc.add_image_def(filename="picture.png", size_in_pixel=(64, 32))
    msp.add_image(image_def, insert=(50, 60), size_in_units=(20, 10))
    blk = doc.blocks.new("CURVY")
    blk.add_spline([(0, 0), (5, 5), (10, 0)])
    blk.add_line((0, 0), (10, 0))
    msp.add_blockref("CURVY", (100, 60))
    msp.add_blockref("CURVY", (100, 80))


def hatch_only(doc, msp, ver):
    h = msp.add_hatch(color=1)
    h.paths.add_polyline_path([(0, 0), (30, 0), (30, 20), (0, 20)], is_closed=True)


def face_only(doc, msp, ver):
    msp.add_3dface([(0, 0), (10, 0), (10, 10), (0, 10)])


def dimensions(doc, msp, ver):
    msp.add_line((0, 0), (50, 0))
    d = msp.add_linear_dim(base=(0, 10), p1=(0, 0), p2=(50, 0))
    d.render()
    msp.add_circle((100, 0), 20)
    r = msp.add_radius_dim(center=(100, 0), radius=20, angle=45)
    r.render()
    d2 = msp.add_linear_dim(base=(0, -20), p1=(0, 0), p2=(30, 0),
                            override={"dimblk": ezdxf.ARROWS.dot_blank})
    d2.render()


def ellipses(doc, msp, ver):
    # Elliptic arcs through 0 (stored with the start past the end), and
    # ellipses under a downward extrusion, whose parameters run clockwise
    # seen from above; in model space and in blocks.
    down = {"extrusion": (0, 0, -1)}
    msp.add_ellipse((0, 0), major_axis=(20, 0), ratio=0.5, start_param=5.5, end_param=1.0)
    msp.add_ellipse((60, 0), major_axis=(10, 0), ratio=0.5, start_param=0, end_param=math.pi / 2,
                    dxfattribs=down)
    msp.add_ellipse((100, 0), major_axis=(10, 5), ratio=0.3, start_param=4.0, end_param=0.7, dxfattribs=down)
    msp.add_ellipse((140, 0), major_axis=(8, -6), ratio=0.6, dxfattribs=down)
    blk = doc.blocks.new("ELLIPSES")
    blk.add_ellipse((0, 0), major_axis=(8, 0), ratio=0.5, start_param=5.0, end_param=0.5)
    blk.add_ellipse((20, 0), major_axis=(6, 2), ratio=0.4, start_param=0.3, end_param=2.0, dxfattribs=down)
    msp.add_blockref("ELLIPSES", (0, 60))
    msp.add_blockref("ELLIPSES", (60, 60), dxfattribs={"rotation": 30, "xscale": -1})
    msp.add_line((0, -30), (150, -30))


def layers(doc, msp, ver):
    # Layers turned off and frozen: their entities, and an insert on one,
    # lie far from what is shown.
    doc.layers.add("OFF").off()
    doc.layers.add("FROZEN").freeze()
    doc.layers.add("SHOWN")
    msp.add_line((0, 0), (50, 0), dxfattribs={"layer": "SHOWN"})
    msp.add_circle((25, 10), 5, dxfattribs={"layer": "SHOWN"})
    msp.add_line((500, 500), (600, 600), dxfattribs={"layer": "OFF"})
    msp.add_circle((-400, -300), 20, dxfattribs={"layer": "FROZEN"})
    blk = doc.blocks.new("FAR")
    blk.add_line((0, 0), (10, 10))
    msp.add_blockref("FAR", (900, -900), dxfattribs={"layer": "FROZEN"})
    mixed = doc.blocks.new("MIXED")  # placed on a layer shown, holding a frozen circle
    mixed.add_line((0, 0), (10, 0))
    mixed.add_circle((700, 700), 5, dxfattribs={"layer": "FROZEN"})
    msp.add_blockref("MIXED", (0, 20), dxfattribs={"layer": "SHOWN"})


def tiny(doc, msp, ver):
    # A drawing of 1e-3 extents: lines shorter than 0.001 beside circles
    # and arcs, and a polyline of such segments.
    msp.add_line((0, 0), (0.0008, 0))
    msp.add_line((0, 0.0002), (0.0005, 0.0009))
    msp.add_line((0.0001, 0.0001), (0.0012, 0.0001))  # long enough
    msp.add_circle((0.0005, 0.0005), 0.0004)
    msp.add_arc((0.001, 0.0005), 0.0003, 0, 180)
    blk = doc.blocks.new("SMALL")
    blk.add_line((0, 0), (0.0003, 0.0003))
    msp.add_blockref("SMALL", (0.0002, 0.0006))


def signs(doc, msp, ver):
    # The diameter sign as most programs type it, the degree code, and
    # stacked texts of every separator.
    msp.add_text("\\U+00D810 %%c20 45%%d", dxfattribs={"height": 3, "insert": (0, 0)})
    msp.add_line((0, -5), (60, -5))
    if ver != "R12":
        msp.add_mtext("Ra \\S+0.1^-0.2; x \\S3#4; y \\S1/2; z", dxfattribs={"char_height": 3, "insert": (0, 20)})
        msp.add_mtext("\\U+00D812%%d", dxfattribs={"char_height": 3, "insert": (0, 40)})


SETS = [("basic", basic, VERSIONS), ("blocks", blocks, VERSIONS), ("ocs", ocs, VERSIONS),
        ("japanese", japanese, VERSIONS), ("mtext", mtext, VERSIONS[1:]),
        ("unread", unread, VERSIONS), ("hatchonly", hatch_only, VERSIONS[1:]),
        ("faceonly", face_only, ["R12"]), ("dims", dimensions, VERSIONS),
        ("ellipses", ellipses, VERSIONS[1:]), ("layers", layers, VERSIONS), ("tiny", tiny, VERSIONS),
        ("signs", signs, VERSIONS)]


def make(folder):
    names = []
    for name, fill, versions in SETS:
        for ver in versions:
            doc = ezdxf.new(ver, setup=True)
            if ver in ("R12", "R2000"):
                doc.encoding = "cp932"
                doc.header["$DWGCODEPAGE"] = "ANSI_932"
            # No extents in the header: the readers place nothing by them.
            doc.header["$EXTMIN"] = (0, 0, 0)
            fill(doc, doc.modelspace(), ver)
            file = os.path.join(folder, f"{name}_{ver}.dxf")
            doc.saveas(file)
            names.append(file)
    with open(os.path.join(folder, "list.txt"), "w") as f:
        for n in names:
            f.write(n + "\n")


def truth_one(path, f):
    doc = ezdxf.readfile(path)
    counts = {}
    others = {}
    texts = []
    geo = []
    every = []
    widths = [0]

    def add(kind, n=1):
        counts[kind] = counts.get(kind, 0) + n

    hidden_layers = {layer.dxf.name for layer in doc.layers if layer.is_off() or layer.is_frozen()}
    shown = []
    short = [0]
    ends = []
    solids = []

    def walk(entities, depth=0, hidden=False):
        for e in entities:
            t = e.dxftype()
            off = hidden or e.dxf.get("layer", "0") in hidden_layers
            if t == "INSERT":
                cells = list(e.multi_insert()) if e.mcount > 1 else [e]
                for cell in cells:
                    walk(list(cell.virtual_entities()), depth + 1, off)
                    walk(list(cell.attribs), depth + 1, off)
            elif t == "DIMENSION":
                walk(list(e.virtual_entities()), depth + 1, off)
            elif t in ("LWPOLYLINE", "POLYLINE"):
                if t == "LWPOLYLINE":
                    wide = e.dxf.const_width > 0 or any(p[2] or p[3] for p in e.get_points("xyseb"))
                else:
                    wide = (e.dxf.default_start_width or e.dxf.default_end_width or
                            any(v.dxf.start_width or v.dxf.end_width for v in e.vertices))
                if wide:
                    widths[0] += 1
                walk(list(e.virtual_entities()), depth + 1, off)
            elif t in ("LINE", "ARC", "CIRCLE", "ELLIPSE", "POINT", "SOLID"):
                add(t)
                geo.append(e)
                every.append(e)
                if not off:
                    shown.append(e)
                if t == "SOLID":
                    solids.append(e)
                if t == "LINE" and 0 < (e.dxf.end - e.dxf.start).magnitude < 0.001:
                    short[0] += 1
                if t == "ELLIPSE" and abs(abs(e.dxf.end_param - e.dxf.start_param) - math.tau) > 1e-12:
                    ends.append((e.start_point, e.end_point))
            elif t in ("TEXT", "ATTRIB"):
                add("TEXT")
                texts.append(e.dxf.text)
            elif t == "ATTDEF":
                pass  # not drawn where the insert holds the attribute
            elif t == "MTEXT":
                lines = [s for s in e.plain_text().split("\n")]
                while lines and not lines[-1].strip():
                    lines.pop()
                add("TEXT", len(lines))
                texts.extend(lines)
            else:
                others[t] = others.get(t, 0) + 1
                every.append(e)

    walk(list(doc.modelspace()))
    for k in ("LINE", "ARC", "CIRCLE", "ELLIPSE", "POINT", "SOLID", "TEXT"):
        f.write(f"{k} {counts.get(k, 0)}\n")
    for k, v in sorted(others.items()):
        f.write(f"other {k} {v}\n")
    f.write(f"widths {widths[0]}\n")
    f.write(f"short {short[0]}\n")
    for name in sorted(hidden_layers):
        f.write(f"hidden {name}\n")
    for a, b in ends:
        f.write("ends %.17g %.17g %.17g %.17g\n" % (a.x, a.y, b.x, b.y))
    for e in solids:
        box = bbox.extents([e])
        f.write("solid %.17g %.17g %.17g %.17g\n" % (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))
    for tag, ents in (("ext", geo), ("all", every), ("shown", shown)):
        box = bbox.extents(ents) if ents else None
        if box is not None and box.has_data:
            f.write("%s %.17g %.17g %.17g %.17g\n" % (tag, box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))
    for t in texts:
        f.write(f"text {t}\n")


def truth(out, paths):
    with open(out, "w", encoding="utf-8") as f:
        for p in paths:
            f.write(f"file {p}\n")
            truth_one(p, f)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "truth":
        truth(sys.argv[2], sys.argv[3:])
    else:
        sys.exit(2)
