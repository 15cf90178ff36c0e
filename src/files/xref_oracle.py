"""External references written and read by ezdxf, for the import tests.

make DIR   writes DIR/host.dxf (a line of its own; an insert of "ref",
           whose block names C:\\proj\\ref.dxf, a folder that is not there,
           so the file beside the host is the one; an insert of "ref2",
           named sub\\ref2.dxf; an insert of "gone", whose file is
           nowhere), DIR/ref.dxf and DIR/sub/ref2.dxf (which refers back to
           ..\\host.dxf: a cycle).
expect DIR OUT  writes what the host shows once its references are read:
           the host's own entities and each referenced file's model space
           (references inside left out) as ezdxf reads them, moved by the
           insert's matrix; one line each: LINE x1 y1 x2 y2, CIRCLE cx cy r,
           ARC cx cy r start end (degrees), TEXT x y height rotation.
"""
import math
import os
import sys

import ezdxf


def make(folder):
    os.makedirs(os.path.join(folder, "sub"), exist_ok=True)
    ref = ezdxf.new("R2000")
    msp = ref.modelspace()
    msp.add_line((1, 2), (5, 3))
    msp.add_circle((3, 4), 1.5)
    msp.add_arc((0, 0), 2, 10, 100)
    msp.add_lwpolyline([(0, 0), (4, 0), (4, 3)])
    msp.add_text("XREF", dxfattribs={"insert": (1, 1), "height": 0.5, "rotation": 15})
    ref.saveas(os.path.join(folder, "ref.dxf"))

    ref2 = ezdxf.new("R2000")
    msp = ref2.modelspace()
    msp.add_circle((-1, -2), 0.75)
    msp.add_line((0, 0), (0, 6))
    ref2.add_xref_def("..\\host.dxf", "host")
    msp.add_blockref("host", (0, 0))
    ref2.saveas(os.path.join(folder, "sub", "ref2.dxf"))

    host = ezdxf.new("R2000")
    msp = host.modelspace()
    msp.add_line((-10, -10), (-5, -5))
    host.add_xref_def("C:\\proj\\ref.dxf", "ref")
    msp.add_blockref("ref", (10, 20), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2, "rotation": 30})
    host.add_xref_def("sub\\ref2.dxf", "ref2")
    msp.add_blockref("ref2", (-30, 5), dxfattribs={"rotation": 90})
    host.add_xref_def("C:\\nowhere\\gone.dxf", "gone")
    msp.add_blockref("gone", (0, 0))
    host.saveas(os.path.join(folder, "host.dxf"))


def lines_of(entity, out):
    kind = entity.dxftype()
    if kind == "LINE":
        s, e = entity.dxf.start, entity.dxf.end
        out.append("LINE %.17g %.17g %.17g %.17g" % (s.x, s.y, e.x, e.y))
    elif kind == "CIRCLE":
        c = entity.dxf.center
        out.append("CIRCLE %.17g %.17g %.17g" % (c.x, c.y, entity.dxf.radius))
    elif kind == "ARC":
        c = entity.dxf.center
        out.append("ARC %.17g %.17g %.17g %.17g %.17g" % (c.x, c.y, entity.dxf.radius,
                                                          entity.dxf.start_angle, entity.dxf.end_angle))
    elif kind == "LWPOLYLINE":
        pts = [entity.ocs().to_wcs((p[0], p[1], entity.dxf.elevation)) for p in entity.get_points("xy")]
        for a, b in zip(pts, pts[1:]):
            out.append("LINE %.17g %.17g %.17g %.17g" % (a[0], a[1], b[0], b[1]))
    elif kind == "TEXT":
        p = entity.dxf.insert
        out.append("TEXT %.17g %.17g %.17g %.17g" % (p.x, p.y, entity.dxf.height, entity.dxf.rotation))


def expect(folder, out_path):
    host = ezdxf.readfile(os.path.join(folder, "host.dxf"))
    out = []
    for e in host.modelspace():
        if e.dxftype() != "INSERT":
            lines_of(e, out)
            continue
        block = host.blocks.get(e.dxf.name)
        path = block.block.dxf.get("xref_path", "")
        # Where the reader is to find it: beside the host, or the relative
        # path as named; a missing file brings nothing.
        named = path.replace("\\", "/")
        if len(named) > 1 and named[1] == ":":
            named = named[2:].lstrip("/")
        candidates = [os.path.join(folder, named), os.path.join(folder, os.path.basename(named))]
        found = next((c for c in candidates if os.path.isfile(c)), None)
        if found is None:
            continue
        ref = ezdxf.readfile(found)
        m = e.matrix44()
        for r in ref.modelspace():
            if r.dxftype() == "INSERT":
                continue  # the reference's own references: back to the host
            r = r.copy()
            r.transform(m)
            lines_of(r, out)
    with open(out_path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "expect":
        expect(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command")
