// The DWG entities: their common data, the table of readers by kind and
// the readers of lines, curves, polylines, meshes, inserts, texts,
// dimensions, leaders, shapes, OLE frames and proxies.
#include "cadlib/dwg/ci_dwg_reader_internal.h"

#include <algorithm>

namespace cadlib {
namespace dwg {

void TDwgDecoder::EntityCommon(TObj& o, TEntity& e) {
  TdwgBits& b = o.b;
  if (b.B()) {
    // The entity's graphics: only a proxy's are kept (they show it).
    const uint64_t n = R2010() ? b.BLL() : uint64_t(uint32_t(b.RL()));
    if (n > b.Remaining() / 8) throw EdwgError("Bad graphics size");
    if (o.type == 83) {
      e.Graphics.reserve(std::size_t(n));
      for (uint64_t i = 0; i < n; ++i) e.Graphics += char(b.RC());
    } else {
      b.Skip(n * 8);
    }
  }
  if (ver_ <= acR14) HandlesAt(o, uint32_t(b.RL()));
  e.EntMode = b.BB();
  o.reactors = b.BL();
  if (R2004()) o.xdicMissing = b.B();
  if (R2013()) b.B();
  bool byLayerLt = false, noLinks = true;
  if (ver_ <= acR14) byLayerLt = b.B();
  if (!R2004()) noLinks = b.B();
  bool bookHandle = false;
  if (R2004()) {
    const TDwgEntityColor c = ReadDwgEntityColor(b);
    e.Color = c.Index;
    e.Rgb = c.Rgb;
    bookHandle = c.BookHandle;
  } else {
    e.Color = b.BS();
  }
  e.LtScale = b.BD();
  int ltFlags = 0, psFlags = 0, matFlags = 0;
  if (R2000()) {
    ltFlags = b.BB();
    psFlags = b.BB();
  }
  if (R2007()) {
    matFlags = b.BB();
    b.RC();
  }
  bool visualStyles[3] = {false, false, false};
  if (R2010()) {
    for (bool& v : visualStyles) v = b.B();
  }
  e.Invisible = (b.BS() & 1) != 0;
  if (R2000()) e.Weight = LineWeightByIndex(b.RC());

  // The handle references.
  TdwgBits& h = o.h;
  if (e.EntMode == 0) e.Owner = h.H().Absolute(o.handle);
  if (o.reactors < 0 || uint64_t(o.reactors) * 8 > h.Remaining()) throw EdwgError("Bad reactor count");
  for (int i = 0; i < o.reactors; ++i) h.H();
  if (!o.xdicMissing) e.XDict = h.H().Absolute(o.handle);
  if (ver_ <= acR14) {
    e.Layer = h.H().Absolute(o.handle);
    if (!byLayerLt) e.LType = h.H().Absolute(o.handle);
  }
  // The links of the block's chain: given, or the neighbouring handles.
  if (!R2004() && !noLinks) {
    h.H();
    e.Next = h.H().Absolute(o.handle);
  } else if (!R2004()) {
    e.Next = o.handle + 1;
  }
  if (bookHandle) e.BookColor = h.H().Absolute(o.handle);
  if (R2000()) {
    e.Layer = h.H().Absolute(o.handle);
    if (ltFlags == 3) e.LType = h.H().Absolute(o.handle);
    else if (ltFlags == 1) e.LType = 1;  // ByBlock
    else if (ltFlags == 2) e.LType = 2;  // Continuous
  }
  if (R2007() && matFlags == 3) h.H();
  if (R2000() && psFlags == 3) h.H();
  if (R2010()) {
    for (bool v : visualStyles)
      if (v) h.H();
  }
  e.Handle = o.handle;
}

void TDwgDecoder::ReadText(TObj& o, TEntity& e, int kind) {
  e.Name = kind == 1 ? "TEXT" : kind == 2 ? "ATTRIB" : "ATTDEF";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  double elevation = 0, oblique = 0, rotation = 0, height = 0, width = 1, thickness = 0;
  TFPoint ins, align, extrusion{0, 0, 1};
  int generation = 0, halign = 0, valign = 0;
  std::string text;
  if (!R2000()) {
    elevation = b.BD();
    ins = b.P2RD();
    align = b.P2RD();
    extrusion = b.P3BD();
    thickness = b.BD();
    oblique = b.BD();
    rotation = b.BD();
    height = b.BD();
    width = b.BD();
    text = o.Text();
    generation = b.BS();
    halign = b.BS();
    valign = b.BS();
  } else {
    const int flags = b.RC();
    if (!(flags & 1)) elevation = b.RD();
    ins = b.P2RD();
    // An alignment point left out of the file is the origin (the DXF
    // twins show 0,0 for it, and a centred text's insertion point is
    // worked out from there), not the insertion point, which is only the
    // default its stored form is coded against.
    if (!(flags & 2)) {
      align.X = b.DD(ins.X);
      align.Y = b.DD(ins.Y);
    }
    extrusion = b.BE();
    thickness = b.BT();
    if (!(flags & 4)) oblique = b.RD();
    if (!(flags & 8)) rotation = b.RD();
    height = b.RD();
    if (!(flags & 16)) width = b.RD();
    text = o.Text();
    if (!(flags & 32)) generation = b.BS();
    if (!(flags & 64)) halign = b.BS();
    if (!(flags & 128)) valign = b.BS();
  }
  ins.Z = elevation;
  align.Z = elevation;
  g.Point(10, ins);
  g.Real(40, height);
  g.Str(1, text);
  if (rotation != 0) g.Real(50, rotation * kDeg);
  if (width != 1) g.Real(41, width);
  if (oblique != 0) g.Real(51, oblique * kDeg);
  if (thickness != 0) g.Real(39, thickness);
  if (generation != 0) g.I16(71, generation);
  if (halign != 0) g.I16(72, halign);
  if (halign != 0 || valign != 0) g.Point(11, align);
  g.Extrusion(extrusion);
  if (kind == 1) {
    if (valign != 0) g.I16(73, valign);
  } else {
    if (R2010()) b.RC();  // the attribute's version
    const std::string tag = o.Text();
    const int fieldLength = b.BS();
    const int flags = b.RC();
    if (kind == 3) g.Str(3, o.Text());
    g.Str(2, tag);
    g.I16(70, flags);
    if (fieldLength != 0) g.I16(73, fieldLength);
    if (valign != 0) g.I16(74, valign);
  }
  e.Style = o.h.H().Absolute(o.handle);
}

// The owned entities of polylines and inserts: R13-R2000 first and last,
// later a list; then the closing SEQEND.
void TDwgDecoder::ReadOwned(TObj& o, TEntity& e, bool has, int32_t count) {
  if (!has) return;
  e.HasChildren = true;
  if (R2004()) {
    if (count < 0 || uint64_t(count) * 8 > o.h.Remaining()) throw EdwgError("Bad owned object count");
    for (int32_t i = 0; i < count; ++i) e.Children.push_back(o.h.H().Absolute(o.handle));
  } else {
    o.h.H();
    o.h.H();
  }
  o.h.H();  // SEQEND
}

// Inserts and minserts (7, 8).
TDwgDecoder::TInsertHead TDwgDecoder::ReadInsertHead(TdwgBits& b) {
  TInsertHead h;
  if (!R2000()) {
    h.scale = b.P3BD();
  } else {
    switch (b.BB()) {
      case 3: break;
      case 1:
        h.scale.Y = b.DD(1.0);
        h.scale.Z = b.DD(1.0);
        break;
      case 2:
        h.scale.X = h.scale.Y = h.scale.Z = b.RD();
        break;
      default:
        h.scale.X = b.RD();
        h.scale.Y = b.DD(h.scale.X);
        h.scale.Z = b.DD(h.scale.X);
        break;
    }
  }
  h.rotation = b.BD();
  h.extrusion = b.P3BD();
  h.attribs = b.B();
  if (R2004() && h.attribs) h.owned = b.BL();
  return h;
}

void TDwgDecoder::ReadInsert(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "INSERT";
  const TFPoint ins = b.P3BD();
  const TInsertHead head = ReadInsertHead(b);
  g.Point(10, ins);
  if (head.scale.X != 1) g.Real(41, head.scale.X);
  if (head.scale.Y != 1) g.Real(42, head.scale.Y);
  if (head.scale.Z != 1) g.Real(43, head.scale.Z);
  if (head.rotation != 0) g.Real(50, head.rotation * kDeg);
  g.Extrusion(head.extrusion);
  if (type == 8) {
    const int cols = b.BS(), rows = b.BS();
    const double dc = b.BD(), dr = b.BD();
    g.I16(70, cols);
    g.I16(71, rows);
    g.Real(44, dc);
    g.Real(45, dr);
  }
  e.Block = o.h.H().Absolute(o.handle);
  ReadOwned(o, e, head.attribs, head.owned);
  if (head.attribs) g.I16(66, 1);
}

void TDwgDecoder::ReadVertex2D(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "VERTEX";
  const int flags = b.RC();
  const TFPoint p = b.P3BD();
  double sw = b.BD(), ew;
  if (sw < 0) ew = sw = -sw;
  else ew = b.BD();
  const double bulge = b.BD();
  if (R2010()) b.BL();
  const double tangent = b.BD();
  g.Point(10, p);
  if (sw != 0) g.Real(40, sw);
  if (ew != 0) g.Real(41, ew);
  if (bulge != 0) g.Real(42, bulge);
  g.I16(70, flags);
  if (flags & 2) g.Real(50, tangent * kDeg);
}

// 3D polyline, mesh and polyface vertices (11, 12, 13).
void TDwgDecoder::ReadVertex3D(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "VERTEX";
  const int flags = b.RC();
  g.Point(10, b.P3BD());
  g.I16(70, flags | (type == 11 ? 32 : type == 12 ? 64 : 192));
}

// Polyface face records.
void TDwgDecoder::ReadFaceRecord(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "VERTEX";
  g.Point(10, TFPoint{});
  g.I16(70, 128);
  for (int i = 0; i < 4; ++i) g.I16(71 + i, b.BS());
}

void TDwgDecoder::ReadPolyline2D(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POLYLINE";
  const int flags = b.BS();
  const int curve = b.BS();
  const double sw = b.BD(), ew = b.BD(), thickness = b.BT(), elevation = b.BD();
  const TFPoint extrusion = b.BE();
  int32_t owned = R2004() ? b.BL() : 0;
  g.I16(66, 1);
  g.Point(10, TFPoint{0, 0, elevation});
  g.I16(70, flags);
  if (sw != 0) g.Real(40, sw);
  if (ew != 0) g.Real(41, ew);
  if (curve != 0) g.I16(75, curve);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  ReadOwned(o, e, true, owned);
}

void TDwgDecoder::ReadPolyline3D(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POLYLINE";
  const int spline = b.RC();
  const int closed = b.RC();
  int32_t owned = R2004() ? b.BL() : 0;
  int flags = 8 | (closed & 1);
  if (spline == 1) flags |= 2;
  if (spline & 2) flags |= 4;
  g.I16(66, 1);
  g.Point(10, TFPoint{});
  g.I16(70, flags);
  if (spline == 5 || spline == 6) g.I16(75, spline);
  ReadOwned(o, e, true, owned);
}

void TDwgDecoder::ReadArcCircle(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = type == 17 ? "ARC" : "CIRCLE";
  const TFPoint c = b.P3BD();
  const double radius = b.BD(), thickness = b.BT();
  const TFPoint extrusion = b.BE();
  g.Point(10, c);
  g.Real(40, radius);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  if (type == 17) {
    const double a0 = b.BD(), a1 = b.BD();
    g.Real(50, a0 * kDeg);
    g.Real(51, a1 * kDeg);
  }
}

void TDwgDecoder::ReadLine(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "LINE";
  TFPoint p0, p1;
  if (!R2000()) {
    p0 = b.P3BD();
    p1 = b.P3BD();
  } else {
    const bool zZero = b.B();
    p0.X = b.RD();
    p1.X = b.DD(p0.X);
    p0.Y = b.RD();
    p1.Y = b.DD(p0.Y);
    if (!zZero) {
      p0.Z = b.RD();
      p1.Z = b.DD(p0.Z);
    }
  }
  const double thickness = b.BT();
  const TFPoint extrusion = b.BE();
  g.Point(10, p0);
  g.Point(11, p1);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  e.Eed = std::move(o.eed);
}

void TDwgDecoder::ReadPoint(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POINT";
  TFPoint p;
  p.X = b.BD();
  p.Y = b.BD();
  p.Z = b.BD();
  const double thickness = b.BT();
  const TFPoint extrusion = b.BE();
  const double angle = b.BD();
  g.Point(10, p);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  if (angle != 0) g.Real(50, angle * kDeg);
}

// Rays (40) and construction lines (41): a point and a direction. The
// model has no class for them; passed on by name, the DXF reading tells
// them as left out.
void TDwgDecoder::ReadRay(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  e.Name = type == 40 ? "RAY" : "XLINE";
  const TFPoint p = b.P3BD(), v = b.P3BD();
  e.Body.Point(10, p);
  e.Body.Point(11, v);
}

void TDwgDecoder::Read3DFace(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "3DFACE";
  TFPoint p[4];
  int invisible = 0;
  if (!R2000()) {
    for (TFPoint& q : p) q = b.P3BD();
    invisible = b.BS();
  } else {
    const bool noFlags = b.B();
    const bool zZero = b.B();
    p[0].X = b.RD();
    p[0].Y = b.RD();
    if (!zZero) p[0].Z = b.RD();
    for (int i = 1; i < 4; ++i) p[i] = b.P3DD(p[i - 1]);
    if (!noFlags) invisible = b.BS();
  }
  for (int i = 0; i < 4; ++i) g.Point(10 + i, p[i]);
  if (invisible != 0) g.I16(70, invisible);
}

void TDwgDecoder::ReadPolyfaceMesh(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POLYLINE";
  const int verts = b.BS(), faces = b.BS();
  int32_t owned = R2004() ? b.BL() : 0;
  g.I16(66, 1);
  g.Point(10, TFPoint{});
  g.I16(70, 64);
  g.I16(71, verts);
  g.I16(72, faces);
  ReadOwned(o, e, true, owned);
}

void TDwgDecoder::ReadPolygonMesh(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POLYLINE";
  const int flags = b.BS(), curve = b.BS(), m = b.BS(), n = b.BS(), md = b.BS(), nd = b.BS();
  int32_t owned = R2004() ? b.BL() : 0;
  g.I16(66, 1);
  g.Point(10, TFPoint{});
  g.I16(70, flags | 16);
  g.I16(71, m);
  g.I16(72, n);
  g.I16(73, md);
  g.I16(74, nd);
  if (curve != 0) g.I16(75, curve);
  ReadOwned(o, e, true, owned);
}

void TDwgDecoder::ReadSolidTrace(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = type == 31 ? "SOLID" : "TRACE";
  const double thickness = b.BT(), elevation = b.BD();
  TFPoint p[4];
  for (TFPoint& q : p) {
    q = b.P2RD();
    q.Z = elevation;
  }
  const TFPoint extrusion = b.BE();
  for (int i = 0; i < 4; ++i) g.Point(10 + i, p[i]);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
}

void TDwgDecoder::ReadEllipse(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "ELLIPSE";
  const TFPoint c = b.P3BD(), axis = b.P3BD(), extrusion = b.P3BD();
  const double ratio = b.BD(), a0 = b.BD(), a1 = b.BD();
  g.Point(10, c);
  g.Point(11, axis);
  g.Extrusion(extrusion);
  g.Real(40, ratio);
  g.Real(41, a0);
  g.Real(42, a1);
}

void TDwgDecoder::ReadSpline(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "SPLINE";
  int scenario = b.BL();
  if (R2013()) {
    const int flags1 = b.BL();
    b.BL();  // knot parameterization
    scenario = (flags1 & 1) ? 2 : 1;
  }
  const int degree = b.BL();
  int flags = 8;
  std::vector<double> knots, weights;
  std::vector<TFPoint> control, fit;
  TFPoint t0, t1;
  double fitTol = 0, knotTol = 0, ctrlTol = 0;
  bool hasTangents = false;
  auto checkCount = [&](int32_t n, int bitsEach) {
    if (n < 0 || uint64_t(n) * uint64_t(bitsEach) > b.Remaining()) throw EdwgError("Bad spline count");
  };
  if (scenario == 2) {
    fitTol = b.BD();
    t0 = b.P3BD();
    t1 = b.P3BD();
    hasTangents = true;
    const int32_t n = b.BL();
    checkCount(n, 6);
    for (int32_t i = 0; i < n; ++i) fit.push_back(b.P3BD());
    // Without end tangents the curve is the cubic that does not bend at
    // its ends; its control points are what the DXF form of the same
    // drawing carries beside the fit points.
    const TFPoint zero{0, 0, 0};
    auto same = [](const TFPoint& p, const TFPoint& q) { return p.X == q.X && p.Y == q.Y && p.Z == q.Z; };
    if (degree == 3 && same(t0, zero) && same(t1, zero) && !FitPointsToControlPoints(fit, knots, control)) {
      knots.clear();
      control.clear();
    }
  } else {
    if (b.B()) flags |= 4;
    if (b.B()) flags |= 1;
    if (b.B()) flags |= 2;
    knotTol = b.BD();
    ctrlTol = b.BD();
    const int32_t nk = b.BL(), nc = b.BL();
    const bool weighted = b.B();
    checkCount(nk, 2);
    checkCount(nc, 6);
    for (int32_t i = 0; i < nk; ++i) knots.push_back(b.BD());
    for (int32_t i = 0; i < nc; ++i) {
      control.push_back(b.P3BD());
      if (weighted) weights.push_back(b.BD());
    }
  }
  g.I16(70, flags);
  g.I16(71, degree);
  g.I16(72, int(knots.size()));
  g.I16(73, int(control.size()));
  g.I16(74, int(fit.size()));
  if (knotTol != 0) g.Real(42, knotTol);
  if (ctrlTol != 0) g.Real(43, ctrlTol);
  if (fitTol != 0) g.Real(44, fitTol);
  if (hasTangents) {
    g.Point(12, t0);
    g.Point(13, t1);
  }
  for (double k : knots) g.Real(40, k);
  for (std::size_t i = 0; i < control.size(); ++i) {
    g.Point(10, control[i]);
    if (i < weights.size()) g.Real(41, weights[i]);
  }
  for (const TFPoint& p : fit) g.Point(11, p);
}

void TDwgDecoder::ReadMText(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "MTEXT";
  const TFPoint ins = b.P3BD(), extrusion = b.P3BD(), xdir = b.P3BD();
  const double width = b.BD();
  if (R2007()) b.BD();
  const double height = b.BD();
  const int attach = b.BS(), direction = b.BS();
  b.BD();
  b.BD();
  const std::string text = o.Text();
  int spacingStyle = 0;
  double spacing = 1;
  if (R2000()) {
    spacingStyle = b.BS();
    spacing = b.BD();
    b.B();
  }
  g.Point(10, ins);
  g.Extrusion(extrusion);
  g.Point(11, xdir);
  g.Real(40, height);
  g.Real(41, width);
  g.I16(71, attach);
  g.I16(72, direction);
  // Long texts go in pieces of 250 bytes: 3 groups, then the last in 1.
  std::size_t at = 0;
  while (text.size() - at > 250) {
    g.Str(3, text.substr(at, 250));
    at += 250;
  }
  g.Str(1, text.substr(at));
  if (R2000()) {
    g.I16(73, spacingStyle);
    g.Real(44, spacing);
  }
  e.Style = o.h.H().Absolute(o.handle);
}

void TDwgDecoder::ReadLWPolyline(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "LWPOLYLINE";
  const int flags = b.BS();
  double width = 0, elevation = 0, thickness = 0;
  TFPoint normal{0, 0, 1};
  if (flags & 4) width = b.BD();
  if (flags & 8) elevation = b.BD();
  if (flags & 2) thickness = b.BD();
  if (flags & 1) normal = b.P3BD();
  const int32_t n = b.BL();
  const int32_t nb = (flags & 16) ? b.BL() : 0;
  const int32_t ni = (R2010() && (flags & 1024)) ? b.BL() : 0;
  const int32_t nw = (flags & 32) ? b.BL() : 0;
  if (n < 0 || nb < 0 || ni < 0 || nw < 0 ||
      uint64_t(n) * 4 + uint64_t(nb) * 2 + uint64_t(ni) * 2 + uint64_t(nw) * 4 > b.Remaining())
    throw EdwgError("Bad polyline vertex count");
  std::vector<TFPoint> pts(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    if (!R2000() || i == 0) pts[std::size_t(i)] = b.P2RD();
    else pts[std::size_t(i)] = b.P2DD(pts[std::size_t(i - 1)]);
  }
  std::vector<double> bulges(static_cast<std::size_t>(nb));
  for (double& v : bulges) v = b.BD();
  for (int32_t i = 0; i < ni; ++i) b.BL();
  std::vector<std::pair<double, double>> widths(static_cast<std::size_t>(nw));
  for (auto& w : widths) {
    w.first = b.BD();
    w.second = b.BD();
  }
  g.I32(90, n);
  g.I16(70, ((flags & 512) ? 1 : 0) | ((flags & 256) ? 128 : 0));
  if (flags & 4) g.Real(43, width);
  if (elevation != 0) g.Real(38, elevation);
  if (thickness != 0) g.Real(39, thickness);
  for (int32_t i = 0; i < n; ++i) {
    g.Point2(10, pts[std::size_t(i)]);
    if (i < nw && (widths[std::size_t(i)].first != 0 || widths[std::size_t(i)].second != 0)) {
      g.Real(40, widths[std::size_t(i)].first);
      g.Real(41, widths[std::size_t(i)].second);
    }
    if (i < nb && bulges[std::size_t(i)] != 0) g.Real(42, bulges[std::size_t(i)]);
  }
  g.Extrusion(normal);
}

// Dimensions of the seven kinds (20 to 26).
void TDwgDecoder::ReadDimension(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "DIMENSION";
  if (R2010()) b.RC();  // version
  const TFPoint extrusion = b.P3BD();
  TFPoint middle = b.P2RD();
  const double elevation = b.BD();
  middle.Z = elevation;
  const int flags1 = b.RC();
  const std::string text = o.Text();
  const double textRotation = b.BD(), horizontal = b.BD();
  const TFPoint scale = b.P3BD();
  const double rotation = b.BD();
  int attachment = 0, spacingStyle = 0;
  double spacing = 1, measurement = 0;
  if (R2000()) {
    attachment = b.BS();
    spacingStyle = b.BS();
    spacing = b.BD();
    measurement = b.BD();
  }
  if (R2007()) b.Skip(3);
  TFPoint clone = b.P2RD();
  clone.Z = elevation;
  static const int kKinds[] = {6, 0, 1, 5, 2, 4, 3};
  int kind = kKinds[type - 20];
  TGroups pts;
  switch (type) {
    case 20: {
      pts.Point(10, b.P3BD());
      pts.Point(13, b.P3BD());
      pts.Point(14, b.P3BD());
      if (b.RC() & 1) kind |= 64;
      break;
    }
    case 21:
    case 22: {
      const TFPoint p13 = b.P3BD(), p14 = b.P3BD(), p10 = b.P3BD();
      pts.Point(10, p10);
      pts.Point(13, p13);
      pts.Point(14, p14);
      const double oblique = b.BD();
      if (oblique != 0) pts.Real(52, oblique * kDeg);
      if (type == 21) {
        const double rotation = b.BD();
        if (rotation != 0) pts.Real(50, rotation * kDeg);
      }
      break;
    }
    case 23: {
      const TFPoint p10 = b.P3BD(), p13 = b.P3BD(), p14 = b.P3BD(), p15 = b.P3BD();
      pts.Point(10, p10);
      pts.Point(13, p13);
      pts.Point(14, p14);
      pts.Point(15, p15);
      break;
    }
    case 24: {
      TFPoint p16 = b.P2RD();
      p16.Z = elevation;
      const TFPoint p13 = b.P3BD(), p14 = b.P3BD(), p15 = b.P3BD(), p10 = b.P3BD();
      pts.Point(10, p10);
      pts.Point(13, p13);
      pts.Point(14, p14);
      pts.Point(15, p15);
      pts.Point(16, p16);
      break;
    }
    default: {
      // Radius: the centre, then the point on the arc; diameter: the
      // two ends the other way round.
      TFPoint p10 = b.P3BD(), p15 = b.P3BD();
      if (type == 26) std::swap(p10, p15);
      const double leader = b.BD();
      pts.Point(10, p10);
      pts.Point(15, p15);
      pts.Real(40, leader);
      break;
    }
  }
  if (!(flags1 & 1)) kind |= 128;
  if (flags1 & 2) kind |= 32;
  const uint64_t style = o.h.H().Absolute(o.handle);
  e.Block = o.h.H().Absolute(o.handle);
  e.DimStyle = style;
  g.buf += pts.buf;
  g.Point(11, middle);
  g.Point(12, clone);
  g.I16(70, kind);
  if (R2000()) {
    g.I16(71, attachment);
    g.I16(72, spacingStyle);
    g.Real(41, spacing);
    g.Real(42, measurement);
  }
  if (!text.empty()) g.Str(1, text);
  if (textRotation != 0) g.Real(53, textRotation * kDeg);
  if (horizontal != 0) g.Real(51, horizontal * kDeg);
  // The block's scale and turn, which DXF does not keep: groups the DXF
  // reader takes from a DWG file's groups only.
  if (scale.X != 1 || scale.Y != 1 || scale.Z != 1) {
    g.Real(44, scale.X);
    g.Real(45, scale.Y);
    g.Real(46, scale.Z);
  }
  if (rotation != 0) g.Real(54, rotation * kDeg);
  g.Extrusion(extrusion);
  e.Eed = std::move(o.eed);
}

void TDwgDecoder::ReadLeader(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "LEADER";
  b.B();
  const int annotation = b.BS(), path = b.BS();
  const int32_t n = b.BL();
  if (n < 0 || uint64_t(n) * 6 > b.Remaining()) throw EdwgError("Bad leader vertex count");
  std::vector<TFPoint> pts(static_cast<std::size_t>(n));
  for (TFPoint& p : pts) p = b.P3BD();
  b.P3BD();  // origin
  const TFPoint extrusion = b.P3BD(), xdir = b.P3BD(), offset = b.P3BD();
  TFPoint projection;
  if (ver_ >= acR14) projection = b.P3BD();
  const double gap = ver_ <= acR14 ? b.BD() : 0;
  double height = 0, width = 0;
  if (!R2010()) {
    height = b.BD();
    width = b.BD();
  }
  const bool hook = b.B(), arrow = b.B();
  if (ver_ <= acR14) {
    b.BS();  // the arrow kind (the "ACAD" data names the arrow)
    e.RecordDStyle = {{41, b.BD()}, {147, gap}};
  }
  g.I16(71, arrow ? 1 : 0);
  g.I16(72, path);
  g.I16(73, annotation);
  g.I16(74, hook ? 1 : 0);
  // The file keeps no hook line flag: a leader with an annotation whose
  // last segment does not run along the text's direction ends in a hook
  // line (its vertex is added when the model is built, as the DXF twins
  // of such leaders show it).
  bool hookline = false;
  if (annotation != 3 && n >= 2) {
    const TFPoint &p = pts[std::size_t(n - 2)], &q = pts[std::size_t(n - 1)];
    const double dx = q.X - p.X, dy = q.Y - p.Y, dz = q.Z - p.Z;
    const double cx = dy * xdir.Z - dz * xdir.Y, cy = dz * xdir.X - dx * xdir.Z, cz = dx * xdir.Y - dy * xdir.X;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    hookline = std::sqrt(cx * cx + cy * cy + cz * cz) > 1e-9 * std::max(1.0, len);
  }
  g.I16(75, hookline ? 1 : 0);
  if (height != 0) g.Real(40, height);
  if (width != 0) g.Real(41, width);
  g.I16(76, n);
  for (const TFPoint& p : pts) g.Point(10, p);
  g.Extrusion(extrusion);
  g.Point(211, xdir);
  g.Point(212, offset);
  g.Point(213, projection);
  o.h.H();  // the associated annotation
  e.DimStyle = o.h.H().Absolute(o.handle);
  e.Eed = std::move(o.eed);
}

void TDwgDecoder::ReadTolerance(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "TOLERANCE";
  double height = 0;
  if (ver_ <= acR14) {
    b.BS();
    height = b.BD();
    b.BD();  // DIMGAP (its "ACAD" data holds the gap)
  }
  const TFPoint ins = b.P3BD(), xdir = b.P3BD(), extrusion = b.P3BD();
  const std::string text = o.Text();
  g.Point(10, ins);
  // R13 and R14 keep the text height in the record as well; a DXF
  // TOLERANCE has no group for it, the model takes it from 40.
  if (height != 0) g.Real(40, height);
  g.Str(1, text);
  g.Extrusion(extrusion);
  g.Point(11, xdir);
  e.DimStyle = o.h.H().Absolute(o.handle);
  e.Eed = std::move(o.eed);
}

void TDwgDecoder::ReadShape(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  // Shapes: the number names the shape in the font of the style.
  e.Name = "SHAPE";
  const TFPoint ins = b.P3BD();
  const double scale = b.BD(), rotation = b.BD(), width = b.BD(), oblique = b.BD(), thickness = b.BD();
  const int number = b.BS();
  const TFPoint extrusion = b.P3BD();
  g.Point(10, ins);
  g.Real(40, scale);
  if (rotation != 0) g.Real(50, rotation * kDeg);
  if (width != 1) g.Real(41, width);
  if (oblique != 0) g.Real(51, oblique * kDeg);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  // The name DXF carries lies in the shape file: looked up when the
  // drawing is written out.
  e.ShapeNumber = number;
  e.ShapeFile = o.h.H().Absolute(o.handle);
}

void TDwgDecoder::ReadOle(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  // OLE frames: the 128-byte head of their data gives the corners, the
  // tile mode and the aspect byte; the embedded object's bytes behind it
  // are handed on as stored (the frame keeps them, though nothing here
  // draws OLE contents).
  e.Name = "OLE2FRAME";
  const int oleType = b.BS() & 0xFF;
  if (R2000()) b.BS();
  const int32_t length = b.BL();
  if (length < 128 || uint64_t(length) * 8 > b.Remaining()) throw EdwgError("Bad OLE data length");
  const std::string head = b.Bytes(128);
  auto point = [&](std::size_t at) {
    double v[3];
    std::memcpy(v, head.data() + at, sizeof v);
    return TFPoint{v[0], v[1], v[2]};
  };
  int32_t tile;
  std::memcpy(&tile, head.data() + 102, sizeof tile);
  g.I16(70, 2);
  g.I16(71, oleType);
  g.I16(72, tile ^ 1);
  g.Point(10, point(2));
  g.Point(11, point(50));
  g.I32(90, length - 128);
  g.Binary(310, head.substr(0, 127));
  g.Binary(310, head.substr(127));
  const std::string data = b.Bytes(std::size_t(length - 128));
  // Groups of 127 bytes behind a code and a length each.
  g.buf.reserve(g.buf.size() + data.size() + 3 * (data.size() / 127 + 1) + 8);
  for (std::size_t at = 0; at < data.size(); at += 127)
    g.Binary(310, data.data() + at, std::min<std::size_t>(127, data.size() - at));
  g.Str(1, "OLE");  // the end of the data
}

// Proxy entities: shown through their graphics (their own data is not
// read).
void TDwgDecoder::ReadProxy(TObj&, TEntity& e, int) {
  TGroups& g = e.Body;
  e.Name = "ACAD_PROXY_ENTITY";
  g.I32(90, 498);
  if (!e.Graphics.empty()) {
    g.I32(92, int32_t(e.Graphics.size()));
    for (std::size_t at = 0; at < e.Graphics.size(); at += 127)
      g.Binary(310, e.Graphics.substr(at, 127));
  }
}

// The entity kinds this reader brings into the drawing: object code ->
// its reader. Each reader names the entity and reads the kind's own data
// behind the common entity data.
TDwgDecoder::TEntityReader TDwgDecoder::EntityReader(int type) {
  using D = TDwgDecoder;
  struct TKind {
    int Code;
    TEntityReader Read;
  };
  static const TKind kKinds[] = {
      {1, &D::ReadText},          {2, &D::ReadText},           {3, &D::ReadText},
      {7, &D::ReadInsert},        {8, &D::ReadInsert},         {10, &D::ReadVertex2D},
      {11, &D::ReadVertex3D},     {12, &D::ReadVertex3D},      {13, &D::ReadVertex3D},
      {14, &D::ReadFaceRecord},   {15, &D::ReadPolyline2D},    {16, &D::ReadPolyline3D},
      {17, &D::ReadArcCircle},    {18, &D::ReadArcCircle},     {19, &D::ReadLine},
      {20, &D::ReadDimension},    {21, &D::ReadDimension},     {22, &D::ReadDimension},
      {23, &D::ReadDimension},    {24, &D::ReadDimension},     {25, &D::ReadDimension},
      {26, &D::ReadDimension},    {27, &D::ReadPoint},         {40, &D::ReadRay},
      {41, &D::ReadRay},         {28, &D::Read3DFace},
      {29, &D::ReadPolyfaceMesh}, {30, &D::ReadPolygonMesh},   {31, &D::ReadSolidTrace},
      {32, &D::ReadSolidTrace},   {33, &D::ReadShape},         {34, &D::ReadViewport},
      {35, &D::ReadEllipse},      {36, &D::ReadSpline},        {37, &D::ReadAcis},
      {38, &D::ReadAcis},         {39, &D::ReadAcis},          {kPlaneSurfaceCode, &D::ReadAcis},
      {44, &D::ReadMText},        {45, &D::ReadLeader},        {46, &D::ReadTolerance},
      {47, &D::ReadMLine},        {54, &D::ReadImage},         {85, &D::ReadImage},
      {74, &D::ReadOle},          {77, &D::ReadLWPolyline},    {78, &D::ReadHatch},
      {87, &D::ReadHatch},        {83, &D::ReadProxy},         {84, &D::ReadTable},
  };
  for (const TKind& k : kKinds)
    if (k.Code == type) return k.Read;
  return nullptr;
}

void TDwgDecoder::ReadEntity(TObj& o, int type) {
  TEntity e;
  EntityCommon(o, e);
  const TEntityReader read = EntityReader(type);
  if (!read) return;  // a kind this reader does not bring into the drawing
  (this->*read)(o, e, type);
  entities_.push_back(std::move(e));
}

}  // namespace dwg
}  // namespace cadlib
