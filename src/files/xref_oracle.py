"""External references written and read by ezdxf, for the import tests.

make DIR   writes DIR/host.dxf (a line of its own; an insert of "ref",
           whose block names C:\\proj\\ref.dxf, a folder that is not there,
           so the file beside the host is the one; an insert of "ref2",
           named sub\\ref2.dxf; an insert of "gone", whose file is
           nowhere), DIR/ref.dxf and DIR/sub/ref2.dxf (which refers back to
           ..\\host.dxf: a cycle).
           It also writes DIR/deep.dxf, which places sub/mid.dxf through a
           block whose base point is not the origin, turned and scaled;
           mid.dxf places ..\\ref.dxf in turn (references two deep);
           a second insert of mid, and round.dxf (a circle and an arc)
           stretched twice as wide as high.
expect DIR OUT [HOST]  writes what HOST (host.dxf when not given) shows
           once its references are read: its own entities and each
           referenced file's model space, with the references inside it
           read the same way (a file already on the way there brings
           nothing), as ezdxf reads them, moved by each insert's matrix;
           one line each: LINE x1 y1 x2 y2, CIRCLE cx cy r, ARC cx cy r
           start end (degrees), TEXT x y height rotation; a circle or arc
           that a stretch makes elliptic as ELLIPSE cx cy major minor turn
           (half axes; the major axis's direction in degrees) and its
           start, middle and end points.
"""
import math
import os
import sys

import ezdxf
import ezdxf.entities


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

    mid = ezdxf.new("R2000")
    msp = mid.modelspace()
    msp.add_line((2, 0), (2, 8))
    msp.add_circle((6, 1), 2.5)
    mid.add_xref_def("..\\ref.dxf", "ref")
    msp.add_blockref("ref", (1, 1), dxfattribs={"rotation": 45})
    mid.saveas(os.path.join(folder, "sub", "mid.dxf"))

    deep = ezdxf.new("R2000")
    msp = deep.modelspace()
    msp.add_arc((0, 0), 3, 200, 340)
    deep.add_xref_def("sub\\mid.dxf", "mid")
    deep.blocks.get("mid").block.dxf.base_point = (4, -3, 0)
    msp.add_blockref("mid", (100, 50), dxfattribs={"xscale": 0.5, "yscale": 0.5, "zscale": 0.5, "rotation": -60})
    msp.add_blockref("mid", (-20, 0), dxfattribs={"xscale": 1.5, "yscale": 1.5, "zscale": 1.5})
    deep.add_xref_def("round.dxf", "round")
    msp.add_blockref("round", (0, -40), dxfattribs={"xscale": 2, "yscale": 1, "rotation": 30})
    deep.saveas(os.path.join(folder, "deep.dxf"))

    round_ = ezdxf.new("R2000")
    msp = round_.modelspace()
    msp.add_circle((1, 1), 2)
    msp.add_arc((0, 0), 1, 30, 120)
    round_.saveas(os.path.join(folder, "round.dxf"))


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
    elif kind == "ELLIPSE":
        c = entity.dxf.center
        major = entity.dxf.major_axis.magnitude
        s, e = entity.dxf.start_param, entity.dxf.end_param
        if e <= s:
            e += 2 * math.pi
        pts = list(entity.vertices([s, (s + e) / 2, e]))
        turn = math.degrees(math.atan2(entity.dxf.major_axis.y, entity.dxf.major_axis.x))
        out.append("ELLIPSE %.17g %.17g %.17g %.17g %.17g " % (c.x, c.y, major, major * entity.dxf.ratio, turn) +
                   " ".join("%.17g %.17g" % (p.x, p.y) for p in pts))
    elif kind == "TEXT":
        p = entity.dxf.insert
        out.append("TEXT %.17g %.17g %.17g %.17g" % (p.x, p.y, entity.dxf.height, entity.dxf.rotation))


def found_file(folder, path):
    """Where the reader is to find a referenced file: the relative path as
    named from the referring drawing's folder, else the bare name beside
    it; None when it is in neither place."""
    named = path.replace("\\", "/")
    if len(named) > 1 and named[1] == ":":
        named = named[2:]
    named = named.lstrip("/")
    for c in (os.path.join(folder, named), os.path.join(folder, os.path.basename(named))):
        if os.path.isfile(c):
            return os.path.realpath(c)
    return None


def placed(path, chain):
    """The model space of the drawing `path` with its references brought
    in, as copies in its own coordinates."""
    doc = ezdxf.readfile(path)
    out = []
    for e in doc.modelspace():
        if e.dxftype() != "INSERT":
            out.append(e.copy())
            continue
        block = doc.blocks.get(e.dxf.name)
        xref = block.block.dxf.get("xref_path", "") if block is not None else ""
        found = found_file(os.path.dirname(path), xref) if xref else None
        if found is None or found in chain:
            continue  # missing, or back to a drawing on the way here
        m = e.matrix44()
        for r in placed(found, chain + [found]):
            try:
                r.transform(m)
            except ezdxf.math.NonUniformScalingError:
                r = ezdxf.entities.Ellipse.from_arc(r)
                r.transform(m)
            out.append(r)
    return out


def expect(folder, out_path, host_name="host.dxf"):
    host = os.path.realpath(os.path.join(folder, host_name))
    out = []
    for e in placed(host, [host]):
        lines_of(e, out)
    with open(out_path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "expect":
        expect(*sys.argv[2:5])
    else:
        sys.exit("unknown command")
