// The DWG entities that carry areas or data of their own: hatches,
// multilines, images and wipeouts, viewports, ACIS solids and tables.
#include "cadlib/base/ci_colors.h"
#include "cadlib/dwg/ci_dwg_reader_internal.h"

namespace cadlib {
namespace dwg {

namespace {

// The palette colour of an ACI index as a DXF true colour (0xRRGGBB); 7 is
// white, indexes outside 1 to 255 have none (0).
uint32_t GradientIndexRGB(int index) {
  if (index == 7) return 0xFFFFFF;
  if (index < 1 || index > 255) return 0;
  return BGRToRGB(IntToColor(index)) & 0xFFFFFF;
}

}  // namespace

// Hatches and MPolygons: the gradient (2004 and later), the boundary paths
// (hatches: edges or bulged polylines; MPolygons: bulged polylines, their
// closed flag first), the pattern and its definition lines, the seed points;
// an MPolygon also has its fill colour and pattern offset.
void TDwgDecoder::ReadHatch(TObj& o, TEntity& e, int type) {
  const bool mpolygon = type == 87;
  e.Name = mpolygon ? "MPOLYGON" : "HATCH";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  TGroups gradient;
  auto checkCount = [&](int32_t n, int bitsEach) {
    if (n < 0 || uint64_t(n) * uint64_t(bitsEach) > b.Remaining()) throw EdwgError("Bad hatch count");
  };
  const int32_t version = mpolygon ? b.BL() : 0;
  if (R2004()) {
    const int32_t isGradient = b.BL();
    const int32_t reserved = b.BL();
    const double angle = b.BD(), shift = b.BD();
    const int32_t single = b.BL();
    const double tint = b.BD();
    const int32_t colours = b.BL();
    checkCount(colours, 4);
    gradient.I32(450, isGradient);
    gradient.I32(451, reserved);
    gradient.Real(460, angle);
    gradient.Real(461, shift);
    gradient.I32(452, single);
    gradient.Real(462, tint);
    gradient.I32(453, colours);
    for (int32_t i = 0; i < colours; ++i) {
      const double value = b.BD();
      b.BS();  // the index, which the value repeats
      const uint32_t v = uint32_t(b.BL());
      // A colour of a colour book or with a name of its own carries its
      // names; they are passed over.
      const int named = b.RC();
      if (named & 1) o.Text();
      if (named & 2) o.Text();
      gradient.Real(463, value);
      // As a DXF file holds a gradient colour: an index colour (kind byte
      // 0xC3) by its index and its palette colour, any other by its RGB.
      if ((v >> 24) == 0xC3) {
        const int index = int(v & 0xFF);
        gradient.I16(63, index);
        gradient.I32(421, int32_t(GradientIndexRGB(index)));
      } else {
        gradient.I32(421, int32_t(v & 0xFFFFFF));
      }
    }
    gradient.Str(470, o.Text());
  }
  const double z = b.BD();
  const TFPoint extrusion = b.P3BD();
  const std::string name = o.Text();
  const bool solid = b.B();
  const bool associative = mpolygon ? false : b.B();
  const int32_t paths = b.BL();
  checkCount(paths, 3);
  if (mpolygon) g.I16(70, version);
  g.Point(10, {0, 0, z});
  g.Extrusion(extrusion);
  g.Str(2, name);
  g.I16(mpolygon ? 71 : 70, solid ? 1 : 0);
  if (!mpolygon) g.I16(71, associative ? 1 : 0);
  g.I32(91, paths);
  // A path of bulged vertices; hatches keep the bulge flag first.
  auto polylinePath = [&](bool closedFirst) {
    bool bulges, closed;
    if (closedFirst) {
      closed = b.B();
      bulges = b.B();
    } else {
      bulges = b.B();
      closed = b.B();
    }
    const int32_t n = b.BL();
    checkCount(n, 128);
    g.I16(72, bulges ? 1 : 0);
    g.I16(73, closed ? 1 : 0);
    g.I32(93, n);
    for (int32_t k = 0; k < n; ++k) {
      g.Point2(10, b.P2RD());
      if (bulges) g.Real(42, b.BD());
    }
  };
  bool pixel = false;
  for (int32_t i = 0; i < paths; ++i) {
    if (mpolygon) {
      g.I32(92, 7);
      polylinePath(true);
      continue;
    }
    const int32_t flags = b.BL();
    if (flags & 4) pixel = true;
    g.I32(92, flags);
    if (!(flags & 2)) {
      const int32_t edges = b.BL();
      checkCount(edges, 8);
      g.I32(93, edges);
      for (int32_t k = 0; k < edges; ++k) {
        const int kind = b.RC();
        g.I16(72, kind);
        switch (kind) {
          case 1:
            g.Point2(10, b.P2RD());
            g.Point2(11, b.P2RD());
            break;
          case 2:
          case 3: {
            // Arcs: centre and radius; elliptic arcs: centre, the end of the
            // major axis and the axis ratio.
            g.Point2(10, b.P2RD());
            if (kind == 3) g.Point2(11, b.P2RD());
            g.Real(40, b.BD());
            const double a0 = b.BD(), a1 = b.BD();
            g.Real(50, a0 * kDeg);
            g.Real(51, a1 * kDeg);
            g.I16(73, b.B() ? 1 : 0);
            break;
          }
          case 4: {
            g.I32(94, b.BL());
            const bool rational = b.B(), periodic = b.B();
            g.I16(73, rational ? 1 : 0);
            g.I16(74, periodic ? 1 : 0);
            const int32_t nk = b.BL(), nc = b.BL();
            checkCount(nk, 2);
            checkCount(nc, 128);
            g.I32(95, nk);
            g.I32(96, nc);
            for (int32_t j = 0; j < nk; ++j) g.Real(40, b.BD());
            for (int32_t j = 0; j < nc; ++j) {
              g.Point2(10, b.P2RD());
              if (rational) g.Real(42, b.BD());
            }
            if (R2010()) {
              const int32_t nf = b.BL();
              checkCount(nf, 128);
              g.I32(97, nf);
              if (nf > 0) {
                for (int32_t j = 0; j < nf; ++j) g.Point2(11, b.P2RD());
                g.Point2(12, b.P2RD());
                g.Point2(13, b.P2RD());
              }
            }
            break;
          }
          default:
            throw EdwgError("Bad hatch edge");
        }
      }
    } else {
      polylinePath(false);
    }
    const int32_t handles = b.BL();
    if (handles < 0) throw EdwgError("Bad hatch count");
    g.I32(97, 0);  // the boundary objects are not linked
  }
  g.I16(75, b.BS());
  if (!mpolygon) g.I16(76, b.BS());
  if (!solid) {
    g.Real(52, b.BD() * kDeg);
    g.Real(41, b.BD());
    g.I16(77, b.B() ? 1 : 0);
    const int lines = b.BS();
    checkCount(lines, 10);
    g.I16(78, lines);
    for (int k = 0; k < lines; ++k) {
      g.Real(53, b.BD() * kDeg);
      const double bx = b.BD(), by = b.BD(), ox = b.BD(), oy = b.BD();
      g.Real(43, bx);
      g.Real(44, by);
      g.Real(45, ox);
      g.Real(46, oy);
      const int dashes = b.BS();
      checkCount(dashes, 2);
      g.I16(79, dashes);
      for (int d = 0; d < dashes; ++d) g.Real(49, b.BD());
    }
  }
  if (pixel) g.Real(47, b.BD());
  if (mpolygon) {
    int32_t rgb = -1;
    const int fill = ReadColor(o, &rgb);
    const TFPoint offset = b.P2RD();
    g.I16(63, fill);
    if (rgb >= 0) g.I32(421, rgb);
    g.Point2(11, offset);
  }
  const int32_t seeds = b.BL();
  checkCount(seeds, 128);
  g.I32(98, seeds);
  for (int32_t k = 0; k < seeds; ++k) g.Point2(10, b.P2RD());
  g.buf += gradient.buf;
}

// Multilines: scale, justification, base point, extrusion, open/closed
// flags, then per vertex its point, direction and miter with each style
// element's segment and fill parameters; the style by handle.
void TDwgDecoder::ReadMLine(TObj& o, TEntity& e, int) {
  e.Name = "MLINE";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  const double scale = b.BD();
  const int justify = b.RC();
  const TFPoint base = b.P3BD(), extrusion = b.P3BD();
  const int flags = b.BS();
  const int lines = b.RC();
  const int vertices = b.BS();
  if (vertices < 0 || uint64_t(vertices) * (9 * 2 + uint64_t(lines) * 4) > b.Remaining())
    throw EdwgError("Bad multiline vertex count");
  g.Real(40, scale);
  g.I16(70, justify);
  g.I16(71, flags);
  g.I16(72, vertices);
  g.I16(73, lines);
  g.Point(10, base);
  g.Point(210, extrusion);
  for (int v = 0; v < vertices; ++v) {
    g.Point(11, b.P3BD());
    g.Point(12, b.P3BD());
    g.Point(13, b.P3BD());
    for (int l = 0; l < lines; ++l) {
      for (int code : {74, 75}) {
        const int n = b.BS();
        if (n < 0 || uint64_t(n) * 2 > b.Remaining()) throw EdwgError("Bad multiline parameter count");
        g.I16(code, n);
        for (int k = 0; k < n; ++k) g.Real(code == 74 ? 41 : 42, b.BD());
      }
    }
  }
  e.MLineStyle = o.h.H().Absolute(o.handle);
}

// Raster images and wipeouts: the class version, the insertion point, the
// pixel vectors and size, the display flags and the clip boundary. Files of
// 2007 and later may keep the data in their group-code form.
void TDwgDecoder::ReadImage(TObj& o, TEntity& e, int type) {
  const bool wipeout = type == 85;
  e.Name = wipeout ? "WIPEOUT" : "IMAGE";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  const int32_t version = b.BL();
  TFPoint ins, u, v, size;
  int flags = 0, boundaryType = 1;
  bool clipping = false;
  std::vector<TFPoint> boundary;
  auto checkCount = [&](int32_t n) {
    if (n < 0 || uint64_t(n) * 128 > b.Remaining()) throw EdwgError("Bad image boundary count");
  };
  auto it = classes_.find(version);
  if (R2007() && version > 499 && it != classes_.end() && it->second == "IMAGE") {
    b.Skip(103);
    int32_t count = 1;
    int code = -1;
    while (b.Remaining() > 0 && count != 0 && code != 0) {
      code = b.BS();
      switch (code) {
        case 10: ins = b.P3BD(); break;
        case 11: u = b.P3BD(); break;
        case 12: v = b.P3BD(); break;
        case 13: size = b.P3BD(); break;
        case 14: {
          const TFPoint p = b.P3BD();
          boundary.push_back({p.X, p.Y, 0});
          --count;
          break;
        }
        case 70: flags = b.BS(); break;
        case 71: boundaryType = b.BS(); break;
        case 91: count = b.BL(); checkCount(count); break;
        case 100: o.Text(); o.Text(); break;
        case 280: clipping = b.BS() == 1; break;
        case 281: case 282: case 283: b.BS(); break;
        case 290: if (R2010()) b.B(); break;
        default: break;
      }
    }
  } else {
    ins = b.P3BD();
    u = b.P3BD();
    v = b.P3BD();
    size = b.P2RD();
    flags = b.BS();
    clipping = b.B();
    b.RC();
    b.RC();
    b.RC();
    if (R2010()) b.B();
    boundaryType = b.BS();
    if (boundaryType == 1) {
      boundary.push_back(b.P2RD());
      boundary.push_back(b.P2RD());
    } else if (boundaryType == 2) {
      const int32_t n = b.BL();
      checkCount(n);
      for (int32_t i = 0; i < n; ++i) boundary.push_back(b.P2RD());
    }
  }
  g.Point(10, ins);
  g.Point(11, u);
  g.Point(12, v);
  g.Point2(13, size);
  g.I16(70, flags);
  g.I16(280, clipping ? 1 : 0);
  g.I16(71, boundaryType);
  g.I32(91, int32_t(boundary.size()));
  for (const TFPoint& p : boundary) g.Point2(14, p);
  if (!wipeout) {
    g.Handle(340, o.h.H().Absolute(o.handle));
  }
}

// Paper-space viewports: the centre and size on the sheet; from 2000 on
// the view (target, direction, twist, height, centre, clipping), the
// status flags and the frozen layers (R13 and R14 keep the view in the
// extended data, which `ApplyViewportData` reads).
void TDwgDecoder::ReadViewport(TObj& o, TEntity& e, int) {
  e.Name = "VIEWPORT";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  g.Point(10, b.P3BD());
  g.Real(40, b.BD());
  g.Real(41, b.BD());
  if (!R2000()) {
    e.Eed = std::move(o.eed);
    return;
  }
  const TFPoint target = b.P3BD(), direction = b.P3BD();
  const double twist = b.BD(), height = b.BD();
  b.BD();  // lens length
  const double front = b.BD(), back = b.BD();
  b.BD();  // snap angle
  const TFPoint centre = b.P2RD();
  b.P2RD();
  b.P2RD();
  b.P2RD();
  b.BS();
  if (R2007()) b.BS();
  const int32_t frozen = b.BL();
  const int32_t flags = b.BL();
  o.Text();  // the style sheet
  if (frozen < 0 || uint64_t(frozen) * 8 > o.h.Remaining()) throw EdwgError("Bad frozen layer count");
  g.Point2(12, centre);
  g.Point(16, direction);
  g.Point(17, target);
  g.Real(43, front);
  g.Real(44, back);
  g.Real(45, height);
  g.Real(51, twist * kDeg);
  g.I32(90, flags);
  for (int32_t i = 0; i < frozen; ++i) g.Handle(331, o.h.H().Absolute(o.handle));
  // The clip boundary: the entity of the paper whose outline cuts the
  // window (none: its rectangle).
  if (o.h.Remaining() >= 8)
    if (const uint64_t boundary = o.h.H().Absolute(o.handle)) g.Handle(340, boundary);
}

// R13 and R14 viewports: the view in the "ACAD" extended data
// (`TDwgViewData`), and the layers frozen in the window (its layer
// references).
void TDwgDecoder::ApplyViewportData(const TEntity& e, TGroups& g) const {
  TDwgViewData view;
  std::vector<uint64_t> frozen;
  for (const TEedItem& item : e.Eed) {
    auto app = appIds_.find(item.App);
    if (app == appIds_.end() || !SameName(app->second, "ACAD")) continue;
    if (item.Kind == 'P') view.AddPoint(item.Point);
    else if (item.Kind == 'R') view.AddReal(item.Real);
    else if (item.Kind == 'H' && item.Code == 1003 && item.Int != 0) frozen.push_back(uint64_t(item.Int));
  }
  view.Emit(g);
  for (uint64_t h : frozen) g.Handle(331, h);
}

namespace {

// ACIS text as DXF carries it: a group 1 a line, a longer line going on in
// groups 3 of 255 bytes.
void EmitAcisLines(TGroups& g, const std::string& sat) {
  std::size_t at = 0;
  while (at < sat.size()) {
    std::size_t nl = sat.find('\n', at);
    if (nl == std::string::npos) nl = sat.size();
    std::string line = sat.substr(at, nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = nl + 1;
    if (line.empty() && at >= sat.size()) break;
    g.Str(1, line.substr(0, 255));
    for (std::size_t k = 255; k < line.size(); k += 255) g.Str(3, line.substr(k, 255));
  }
}

// Binary ACIS data as groups 310, at most 255 bytes each.
void EmitAcisBinary(TGroups& g, const std::string& sab) {
  for (std::size_t at = 0; at < sab.size(); at += 255) g.Binary(310, sab.substr(at, 255));
}

// The end mark of binary ACIS data (its three words as SAB writes them),
// and the same mark as text.
const std::string kSabEndMark("End\x0E\x02of\x0E\x04"
                              "ACIS\x0D\x04"
                              "data",
                              19);

// Binary ACIS data in chunks of 1024 bytes up to its end mark, which is
// cut off with what follows it; a mark split between two chunks is found
// too. The reading stops at the end of the object's data, keeping what was
// read, when no mark comes.
std::string ReadSabChunks(TdwgBits& b) {
  std::string sab;
  std::size_t from = 0;
  for (;;) {
    const uint64_t left = b.Remaining() / 8;
    if (left == 0) break;
    const std::size_t n = std::size_t(std::min<uint64_t>(1024, left));
    for (std::size_t i = 0; i < n; ++i) sab += char(b.RC());
    std::size_t p = sab.find(kSabEndMark, from);
    if (p == std::string::npos) p = sab.find("End-of-ACIS-data", from);
    if (p != std::string::npos) {
      sab.resize(p);
      break;
    }
    if (sab.size() > 19) from = sab.size() - 20;
  }
  return sab;
}

}  // namespace

// Regions, 3D solids and bodies: their ACIS data as the DXF form of the
// drawing carries it: text as lines (still in the file's character form),
// binary data (SAB) as groups 310. 2013 files keep the data in the
// data-storage section, found by the object's handle.
// Regions, solids, bodies and plane surfaces (the isolines' counts that
// follow a surface's data are not drawn).
void TDwgDecoder::ReadAcis(TObj& o, TEntity& e, int type) {
  e.Name = type == 37 ? "REGION" : type == 38 ? "3DSOLID" : type == 39 ? "BODY" : "PLANESURFACE";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  const bool blockForm = b.BB() != 0;
  g.I16(70, 1);
  if (R2013()) {
    if (!prototype_) return;
    const int index = prototype_->IndexOf(o.handle);
    TciDataSegmentEntry entry;
    prototype_->GetDataEntry(index, entry);
    if (entry.DataType == etACISBin && entry.Data && entry.DataSize > 0)
      EmitAcisBinary(g, std::string(reinterpret_cast<const char*>(entry.Data), std::size_t(entry.DataSize)));
    return;
  }
  std::string sat;
  const int version = b.BS();
  if (version != 1 && version != 2) return;  // no ACIS data
  if (!blockForm) {
    // Before 2007 the handle references follow the data in the same
    // stream: the data end where they begin.
    if (!R2007() && o.handlesAt > b.Position() && o.handlesAt < b.Position() + b.Remaining())
      b.SetEnd(o.handlesAt);
    EmitAcisBinary(g, ReadSabChunks(b));
    return;
  }
  {
    for (;;) {
      const int32_t size = b.BL();
      if (size == 0) break;
      if (size < 0 || uint64_t(size) * 8 > b.Remaining()) throw EdwgError("Bad ACIS block size");
      for (int32_t i = 0; i < size; ++i) {
        const char c = char(b.RC());
        if (c == '\t') sat += ' ';
        else if (c == '^') sat += "^ ";
        else sat += c;
      }
    }
  }
  EmitAcisLines(g, sat);
}

// ACAD tables: the insert of their block, then the grid and its cells
// (handed on as DXF groups). A table whose cells do not read, and tables
// of 2010 and later files (their cells lie in a table content of another
// layout), are shown through their block.
void TDwgDecoder::ReadTable(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "ACAD_TABLE";
  g.Point(10, b.P3BD());
  e.Block = o.h.H().Absolute(o.handle);
  if (R2010()) return;
  TDwgTable t;
  TGroups insert;
  try {
    // The scale is read and left: a table is not scaled (its DXF groups 41
    // are margins).
    const TInsertHead head = ReadInsertHead(b);
    if (head.rotation != 0) insert.Real(50, head.rotation * kDeg);
    insert.Extrusion(head.extrusion);
    ReadDwgTableData(b, [&o] { return o.Text(); }, ver_, t);
    if (head.attribs) {
      if (R2004()) {
        if (head.owned < 0 || uint64_t(head.owned) * 8 > o.h.Remaining())
          throw EdwgError("Bad owned object count");
        for (int32_t i = 0; i < head.owned; ++i) o.h.H();
      } else {
        o.h.H();
        o.h.H();
      }
      o.h.H();  // end of sequence
    }
    ReadDwgTableHandles(o.h, o.handle, ver_, t);
  } catch (const EdwgError&) {
    return;
  }
  g.buf += insert.buf;
  g.Handle(343, e.Block);
  EmitDwgTable(g, t, [this](uint64_t h) {
    auto it = styles_.find(h);
    return it == styles_.end() ? std::string() : it->second.Name;
  });
}

}  // namespace dwg
}  // namespace cadlib
