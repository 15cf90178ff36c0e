#!/usr/bin/python3
"""An independent reading of ACIS solids and helices with ezdxf, for tests.

  acis_oracle.py binary <binary-dxf> <out>
      the REGION, 3DSOLID and BODY entities of a binary DXF stream (groups
      read by ezdxf's tag loader) whose binary ACIS data lies in groups 310,
      parsed by ezdxf.acis
  acis_oracle.py dxf <dxf> <out>
      the ACIS entities of a DXF file, through ezdxf.acis.load_dxf
  acis_oracle.py helix <dxf> <out>
      the HELIX entities of a DXF file and their parameters

Output, one record a line:
  entity <kind> <bodies> <faces> <coedges>
  coedge <x1> <y1> <z1> <x2> <y2> <z2>  the end points of each coedge's edge
                                         (in the body's own coordinates)
  helix <bx> <by> <bz> <sx> <sy> <sz> <ax> <ay> <az> <radius> <turns>
        <turn height> <handedness>
An entity whose data ezdxf cannot parse gives "entity <kind> unreadable <why>".
"""
import sys

import ezdxf
from ezdxf.acis import api as acis
from ezdxf.lldxf.tagger import binary_tags_loader
from ezdxf.tools import crypt

SAB_END = b"End\x0e\x02of\x0e\x04ACIS\x0d\x04data"


def _tolerate_older_sab():
    """Binary data of ACIS releases before 21800 (AutoCAD 2007's 21200)
    lacks the integers that this ezdxf expects in SAB and skips in SAT
    (a coedge's, a vertex's): read them as their SAT default when absent."""
    from ezdxf.acis import sab

    read_int = sab.SabDataLoader.read_int

    def tolerant(self, skip_sat=None):
        if skip_sat is not None:
            token = self.data[self.index]
            if token.tag != sab.Tags.INT:
                return skip_sat
        return read_int(self, skip_sat)

    sab.SabDataLoader.read_int = tolerant


_tolerate_older_sab()


def coedges_of(body):
    """The faces and, coedge by coedge, the edges of a body's shells."""
    edges = []
    faces = 0
    lump = body.lump
    while not lump.is_none:
        shell = lump.shell
        while not shell.is_none:
            for face in shell.faces():
                faces += 1
                for loop in face.loops():
                    for coedge in loop.coedges():
                        edges.append(coedge.edge)
            shell = shell.next_shell
        lump = lump.next_lump
    return faces, edges


def write_bodies(out, kind, bodies, world=False):
    faces = 0
    ends = []
    for body in bodies:
        m = None if (not world or body.transform.is_none) else body.transform.matrix
        f, es = coedges_of(body)
        faces += f
        for e in es:
            if e.is_none:
                ends.append(None)
                continue
            pts = []
            for v in (e.start_vertex, e.end_vertex):
                p = v.point.location
                pts.append(m.transform(p) if m is not None else p)
            ends.append(pts)
    out.write(f"entity {kind} {len(bodies)} {faces} {len(ends)}\n")
    for pts in ends:
        if pts is not None:
            a, b = pts
            out.write("coedge %.17g %.17g %.17g %.17g %.17g %.17g\n" % (a.x, a.y, a.z, b.x, b.y, b.z))


def binary(path, out):
    data = open(path, "rb").read()
    kind = None
    sab = bytearray()

    def flush():
        if kind is None:
            return
        if not sab:
            out.write(f"entity {kind} 0 0 0\n")
            return
        try:
            write_bodies(out, kind, acis.load(bytes(sab) + SAB_END))
        except Exception as ex:  # noqa: BLE001 - any parse failure is the answer
            out.write(f"entity {kind} unreadable {type(ex).__name__}: {ex}\n")

    for tag in binary_tags_loader(data):
        if tag.code == 0:
            flush()
            kind = tag.value if tag.value in ("REGION", "3DSOLID", "BODY") else None
            sab = bytearray()
        elif tag.code == 310 and kind is not None:
            sab += tag.value
    flush()


def dxf(path, out):
    doc = ezdxf.readfile(path)
    for e in doc.entitydb.values():
        if e.dxftype() not in ("REGION", "3DSOLID", "BODY", "SURFACE", "PLANESURFACE"):
            continue
        try:
            if hasattr(e, "xtags"):
                # A kind this ezdxf keeps as tags (surfaces of R2004): the
                # scrambled lines of groups 1 and 3.
                lines = []
                for sub in e.xtags.subclasses:
                    for t in sub:
                        if t.code == 1:
                            lines.append(t.value)
                        elif t.code == 3 and lines:
                            lines[-1] += t.value
                write_bodies(out, e.dxftype(), acis.load(list(crypt.decode(lines))))
            else:
                write_bodies(out, e.dxftype(), acis.load_dxf(e))
        except Exception as ex:  # noqa: BLE001
            out.write(f"entity {e.dxftype()} unreadable {type(ex).__name__}: {ex}\n")


def helix(path, out):
    doc = ezdxf.readfile(path)
    for e in doc.entitydb.values():
        if e.dxftype() != "HELIX":
            continue
        d = e.dxf
        b, s, a = d.axis_base_point, d.start_point, d.axis_vector
        out.write("helix %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d\n" % (
            b.x, b.y, b.z, s.x, s.y, s.z, a.x, a.y, a.z, d.radius, d.turns, d.turn_height, d.handedness))


if __name__ == "__main__":
    modes = {"binary": binary, "dxf": dxf, "helix": helix}
    if len(sys.argv) != 4 or sys.argv[1] not in modes:
        sys.exit(__doc__)
    with open(sys.argv[3], "w") as f:
        modes[sys.argv[1]](sys.argv[2], f)
