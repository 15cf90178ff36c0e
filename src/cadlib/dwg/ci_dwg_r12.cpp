#include "cadlib/dwg/ci_dwg_r12.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cadlib/dwg/ci_dwg_bits.h"
#include "cadlib/dwg/ci_dwg_cursor.h"
#include "cadlib/dwg/ci_dwg_groups.h"

namespace cadlib {

namespace {

struct TTable {
  uint16_t ItemSize = 0;
  int16_t Count = 0;
  int32_t Start = 0;
};

struct TRecordName {
  std::string Name;
  int Flags = 0;
};

class TR12Decoder {
 public:
  TR12Decoder(const std::string& d, TciDWGVersion v) : d_(d), ver_(v) {}

  std::string Run() {
    if (d_.size() < 0x54) throw EdwgError("DWG file header is corrupted");
    TDwgCursor h(d_, 0x14, d_.size());
    const int32_t entStart = h.Int(), entEnd = h.Int(), blkStart = h.Int();
    h.Int();
    int32_t blkEnd = h.Int();
    h.Int();
    const TTable blocks = Table(h), layers = Table(h);
    Table(h);  // text styles
    const TTable ltypes = Table(h);
    if (blkEnd == 0) blkEnd = int32_t(std::min<std::size_t>(d_.size(), INT32_MAX));
    // A file that ends before its entity or block section does was cut
    // short: what could be read of it would pass for the whole drawing.
    if (int64_t(entEnd) > int64_t(d_.size()) || int64_t(blkEnd) > int64_t(d_.size()))
      throw EdwgError("DWG section lies outside the file");
    nameLen_ = ver_ == acR12 ? 34 : 32;

    // The tables: names and the values the model keeps.
    ReadTable(blocks, [&](TDwgCursor& c, TRecordName& r) {
      const int32_t offset = c.Int() & 0x3FFFFFFF;
      std::string name = r.Name;
      if (SameUpper(name, "$MODEL_SPACE") || SameUpper(name, "$PAPER_SPACE")) name[0] = '*';
      const int index = int(blockNames_.size());
      if (r.Flags & 128) name = "*U" + std::to_string(index);
      else if (r.Flags & 1) name += std::to_string(index);
      blockNames_.push_back(name);
      blockOffsets_.push_back(offset);
      blockFlags_.push_back(r.Flags);
    });
    TDxfGroups tables;
    // Viewport configurations (none before R10): the view the drawing
    // opens in. An erased record (flag 128) is left out, as the DXF twins
    // do.
    tables.Str(0, "TABLE");
    tables.Str(2, "VPORT");
    if (ver_ != acR09 && d_.size() >= 0x50A) {
      TDwgCursor v(d_, 0x500, d_.size());
      ReadTable(Table(v), [&](TDwgCursor& c, TRecordName& r) {
        if (r.Flags & 128) return;
        TDwgVPort v;
        v.Name = r.Name;
        v.Flags = r.Flags & 0x40;
        c.Skip(32);
        v.Target = Point3(c);
        v.Direction = Point3(c);
        v.Twist = c.Double();
        v.Height = c.Double();
        v.Centre = Point2(c, 0);
        v.Aspect = c.Double();
        c.Skip(26);
        v.CircleZoom = c.Byte();
        v.Emit(tables, 0);
      });
    }
    tables.Str(0, "ENDTAB");
    tables.Str(0, "TABLE");
    tables.Str(2, "LTYPE");
    ReadTable(ltypes, [&](TDwgCursor& c, TRecordName& r) {
      c.Skip(49);
      const int n = std::min<int>(c.Byte(), 12);
      const double length = c.Double();
      std::vector<double> dashes;
      for (int i = 0; i < n; ++i) dashes.push_back(c.Double());
      ltypeNames_.push_back(r.Name);
      tables.Str(0, "LTYPE");
      tables.Str(2, r.Name);
      tables.I16(70, r.Flags & 0x40);
      tables.I16(72, 65);
      tables.I16(73, int(dashes.size()));
      tables.Real(40, length);
      for (double v : dashes) tables.Real(49, v);
    });
    tables.Str(0, "ENDTAB");
    tables.Str(0, "TABLE");
    tables.Str(2, "LAYER");
    ReadTable(layers, [&](TDwgCursor& c, TRecordName& r) {
      const int colour = c.Word();
      const int lt = c.Word();
      layerNames_.push_back(r.Name);
      tables.Str(0, "LAYER");
      tables.Str(2, r.Name);
      tables.I16(70, r.Flags & 0x47);
      tables.I16(62, colour);
      tables.Str(6, lt >= 0 && std::size_t(lt) < ltypeNames_.size() ? ltypeNames_[std::size_t(lt)] : "CONTINUOUS");
    });
    tables.Str(0, "ENDTAB");

    // The block section: each block record names where its block starts.
    TDxfGroups blocksOut;
    if (blkStart > 0 && blkEnd > blkStart) {
      std::size_t pos = std::size_t(blkStart);
      const std::size_t end = std::size_t(blkEnd) >= 32 ? std::size_t(blkEnd) - 32 : 0;
      while (pos < end && pos < d_.size()) {
        int index = -1;
        for (std::size_t i = 0; i < blockOffsets_.size(); ++i)
          if (std::size_t(blockOffsets_[i]) == pos - std::size_t(blkStart)) index = int(i);
        if (index < 0) {
          pos = Next(pos);
          continue;
        }
        pos = ReadBlock(pos, std::size_t(blkEnd), blocksOut, index);
      }
    }

    // The entity section.
    TDxfGroups entities;
    if (entStart > 0 && entEnd > entStart) {
      std::size_t pos = std::size_t(entStart);
      while (pos < std::size_t(entEnd) && pos < d_.size()) pos = ReadEntity(pos, std::size_t(entEnd), entities, false, 0);
    }

    TDxfGroups g;
    g.buf.assign("AutoCAD Binary DXF\r\n\x1A\0", 22);
    g.Str(0, "SECTION");
    g.Str(2, "HEADER");
    g.Str(9, "$ACADVER");
    g.Str(1, ver_ == acR12 ? "AC1009" : ver_ == acR10 ? "AC1006" : "AC1004");
    g.Str(0, "ENDSEC");
    g.Str(0, "SECTION");
    g.Str(2, "TABLES");
    g.buf += tables.buf;
    g.Str(0, "ENDSEC");
    g.Str(0, "SECTION");
    g.Str(2, "BLOCKS");
    g.buf += blocksOut.buf;
    g.Str(0, "ENDSEC");
    g.Str(0, "SECTION");
    g.Str(2, "ENTITIES");
    g.buf += entities.buf;
    g.Str(0, "ENDSEC");
    g.Str(0, "EOF");
    return std::move(g.buf);
  }

 private:
  static bool SameUpper(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
  }

  TTable Table(TDwgCursor& c) {
    TTable t;
    t.ItemSize = c.UWord();
    t.Count = c.Word();
    c.UWord();
    t.Start = c.Int();
    return t;
  }

  // The records of a table; the last 32 bytes of its range are not read.
  template <class F>
  void ReadTable(const TTable& t, F&& record) {
    if (t.Count <= 0 || t.ItemSize == 0 || t.Start <= 0) return;
    const std::size_t start = std::size_t(t.Start);
    const std::size_t end = start + std::size_t(t.Count) * t.ItemSize;
    if (end > d_.size() + 32) throw EdwgError("DWG table lies outside the file");
    for (std::size_t pos = start; pos + 32 < end + 0 && pos < d_.size(); pos += t.ItemSize) {
      TDwgCursor c(d_, pos, std::min(d_.size(), pos + t.ItemSize));
      TRecordName r;
      r.Flags = c.Byte();
      r.Name = c.Fixed(nameLen_);
      try {
        record(c, r);
      } catch (const EdwgError&) {
        // A short record keeps its name only.
      }
    }
  }

  // The position of the record after the one at `pos`.
  std::size_t Next(std::size_t pos) const {
    if (pos + 4 > d_.size()) return d_.size();
    uint16_t len = uint16_t(uint8_t(d_[pos + 2]) | (uint8_t(d_[pos + 3]) << 8));
    if (len == 0) len = 8;
    return pos + len;
  }

  std::string Name(const std::vector<std::string>& names, int i) const {
    return i >= 0 && std::size_t(i) < names.size() ? names[std::size_t(i)] : std::string();
  }

  // The common data of an entity record; `elevation` is the owner's.
  struct TCommon {
    int Type = 0, Flags = 0, Opt = 0, Extra = 0;
    double Elevation = 0;
    bool OwnElevation = false;
    bool Paper = false;
    uint64_t Handle = 0;  // 0: the record has none
  };
  // `eed` receives the extended data's bytes (else they are passed over).
  TCommon Common(TDwgCursor& c, int type, int flags, double elevation, bool inBlock, TDxfGroups& g,
                 std::string* eed = nullptr) {
    TCommon m;
    m.Type = type;
    m.Flags = flags;
    m.Elevation = elevation;
    const int layer = c.UWord();
    m.Opt = c.UWord();
    if (flags & 0x40) m.Extra = c.Byte();
    if (m.Extra & 2) {
      const uint16_t n = c.UWord();
      if (eed) {
        c.Need(n);
        *eed = d_.substr(c.Pos(), n);
      }
      c.Skip(n);
    }
    int colour = 256;
    if (flags & 1) colour = c.Byte();
    int ltype = -1;
    if (flags & 2) ltype = ver_ == acR12 ? c.UWord() : c.Byte();
    const bool lineOrPoint = type == 1 || type == 2;
    if ((flags & 4) && type != 22 && (!lineOrPoint || ver_ == acR09)) {
      m.Elevation = c.Double();
      m.OwnElevation = true;
    }
    double thickness = 0;
    if (flags & 8) thickness = c.Double();
    if (flags & 0x20) {
      // The handle: a count, then that many bytes, the most significant
      // first.
      const int n = c.Byte();
      for (int i = 0; i < n; ++i) m.Handle = (m.Handle << 8) | uint64_t(c.Byte());
    }
    if (m.Extra & 4) {
      const int layout = c.UWord();
      m.Paper = !inBlock && layout > 0;
    }
    const std::string ln = Name(layerNames_, layer);
    g.Str(8, ln.empty() ? "0" : ln);
    if (m.Paper) g.I16(67, 1);
    if (colour != 256) g.I16(62, colour);
    const std::string lt = Name(ltypeNames_, ltype);
    if (!lt.empty()) g.Str(6, lt);
    if (thickness != 0) g.Real(39, thickness);
    return m;
  }

  // A viewport's view from its extended data (`TDwgViewData`), the layers
  // frozen in it (items of type 3: layer references) and its handle (an
  // item of type 5), which a handle of the record itself stands above.
  // Items: a type byte, then by type a text, a byte, eight bytes, a counted
  // block, three reals, a real, a 16- or a 32-bit value. Of the 16-bit
  // values none is taken: the fifth, which might be read as a layout, is
  // the setting of the UCS icon in the files that AutoCAD writes.
  // Returns the handle the data gives (0: none).
  uint64_t ViewportData(const std::string& eed, TDxfGroups& g) {
    TDwgViewData view;
    std::vector<uint64_t> frozen;
    uint64_t handle = 0;
    auto int64 = [](TDwgCursor& at) {
      const uint64_t low = uint32_t(at.Int());
      return low | (uint64_t(uint32_t(at.Int())) << 32);
    };
    TDwgCursor c(eed, 0, eed.size());
    try {
      while (c.Pos() < eed.size()) {
        const int t = c.Byte();
        if (t == 0 || t == 4) {
          c.Skip(c.Byte());
        } else if (t == 1) {
          const int n = c.Byte();
          if (c.Byte() != 0) c.Skip(std::size_t(n));
        } else if (t == 2) {
          c.Skip(1);
        } else if (t == 3) {
          frozen.push_back(int64(c));
        } else if (t == 5) {
          handle = int64(c);
        } else if (t >= 10 && t <= 13) {
          view.AddPoint(Point3(c));
        } else if (t >= 40 && t <= 42) {
          view.AddReal(c.Double());
        } else if (t >= 60 && t <= 70) {
          c.Skip(2);
        } else if (t == 71) {
          c.Skip(4);
        }
      }
    } catch (const EdwgError&) {
      // A cut block: what came before it counts.
    }
    view.Emit(g);
    for (uint64_t h : frozen)
      if (h) g.Handle(341, h);
    return handle;
  }

  TFPoint Point2(TDwgCursor& c, double z) {
    const double x = c.Double(), y = c.Double();
    return {x, y, z};
  }
  TFPoint Point3(TDwgCursor& c) {
    const double x = c.Double(), y = c.Double(), z = c.Double();
    return {x, y, z};
  }

  // One entity record and its sub-records (attributes, vertices); returns
  // the position after them.
  std::size_t ReadEntity(std::size_t pos, std::size_t limit, TDxfGroups& out, bool inBlock, double elevation,
                         int depth = 0) {
    if (pos + 4 > d_.size() || pos >= limit) return limit;
    // An erased entity keeps its record with the high bit of its type set.
    // Files before R11 keep 3D lines (21) and closed polylines (18) under
    // codes of their own; their DXF twins hold them as the plain kinds.
    int type = uint8_t(d_[pos]);
    if (type & 0x80) return std::max(Next(pos), pos + 1);
    bool closed = false;
    const bool line3D = ver_ != acR12 && type == 21;
    if (line3D) type = 1;
    if (ver_ != acR12 && type == 18) {
      type = 19;
      closed = true;
    }
    const int flags = uint8_t(d_[pos + 1]);
    const std::size_t next = std::max(Next(pos), pos + 1);
    const char* name = nullptr;
    switch (type) {
      case 1: name = "LINE"; break;
      case 2: name = "POINT"; break;
      case 3: name = "CIRCLE"; break;
      case 4: name = "SHAPE"; break;
      case 7: name = "TEXT"; break;
      case 8: name = "ARC"; break;
      case 9: name = "TRACE"; break;
      case 11: name = "SOLID"; break;
      case 14: name = "INSERT"; break;
      case 15: name = "ATTDEF"; break;
      case 16: name = "ATTRIB"; break;
      case 19: name = "POLYLINE"; break;
      case 20: name = "VERTEX"; break;
      case 22: name = "3DFACE"; break;
      case 23: name = "DIMENSION"; break;
      case 24: name = "VIEWPORT"; break;
      default: return next;
    }
    TDxfGroups g;
    TDwgCursor c(d_, pos + 4, std::min(next, d_.size()));
    bool children = false;
    double ownElevation = elevation;
    uint64_t handle = 0;
    try {
      std::string eed;
      const TCommon m = Common(c, type, flags, elevation, inBlock, g, type == 24 ? &eed : nullptr);
      ownElevation = m.Elevation;
      handle = m.Handle;
      const double z = m.Elevation;
      auto extrusion = [&] { g.Point(210, Point3(c)); };
      const int o = m.Opt;
      switch (type) {
        case 1: {
          if (line3D && ver_ == acR09) {
            // The 3D lines of the oldest files: each end's X and Y, then its
            // Z when its option bit (0 start, 1 end) says so, else 0.
            for (int k = 0; k < 2; ++k) {
              TFPoint p = Point2(c, 0);
              if (o & (1 << k)) p.Z = c.Double();
              g.Point(10 + k, p);
            }
            break;
          }
          const bool twoD = ver_ == acR09 || (flags & 4);
          g.Point(10, twoD ? Point2(c, z) : Point3(c));
          g.Point(11, twoD ? Point2(c, z) : Point3(c));
          if (o & 1) extrusion();
          break;
        }
        case 2: {
          // As for lines: two values under an elevation, else three (the
          // files say so; the point's elevation bit works as the line's).
          const bool twoD = ver_ == acR09 || (flags & 4);
          g.Point(10, twoD ? Point2(c, z) : Point3(c));
          if (o & 1) extrusion();
          break;
        }
        case 3:
        case 8:
          g.Point(10, Point2(c, z));
          g.Real(40, c.Double());
          if (type == 8) {
            g.Real(50, c.Angle());
            g.Real(51, c.Angle());
          }
          if (o & 1) extrusion();
          break;
        case 24: {
          // Viewports: the sheet rectangle and the status; the view lies in
          // the extended data.
          g.Point(10, Point3(c));
          g.Real(40, c.Double());
          g.Real(41, c.Double());
          g.I16(68, c.Word());
          if (const uint64_t given = ViewportData(eed, g); !handle) handle = given;
          break;
        }
        case 4: {
          // Shapes: the point, the size and the shape's number in its font
          // (the name DXF carries lies in the font); option bit 0: the
          // rotation.
          g.Point(10, Point2(c, z));
          g.Real(40, c.Double());
          c.Byte();
          if (o & 1) g.Real(50, c.Angle());
          break;
        }
        case 7:
        case 15:
        case 16: {
          g.Point(10, Point2(c, z));
          g.Real(40, c.Double());
          if (type == 7) {
            g.Str(1, c.String());
            if (o & 1) g.Real(50, c.Angle());
            if (o & 2) g.Real(41, c.Double());
            if (o & 4) g.Real(51, c.Angle());
            if (o & 8) c.Skip(1);
            if (o & 16) g.I16(71, c.Byte());
            int halign = 0, valign = 0;
            if (o & 32) halign = c.Byte();
            TFPoint align{0, 0, z};
            if (o & 64) align = Point2(c, z);
            if ((o & 128) && ver_ != acR09) extrusion();
            if (o & 256) valign = c.Byte();
            if (halign) g.I16(72, halign);
            if (valign) g.I16(73, valign);
            if (halign || valign) g.Point(11, align);
          } else {
            g.Str(1, c.String());
            if (type == 15) c.String();  // prompt
            g.Str(2, c.String());
            g.I16(70, c.Byte());
            if (o & 1) c.Skip(1);
            if (o & 2) g.Real(50, c.Angle());
            if (o & 4) g.Real(41, c.Double());
            if (o & 8) c.Skip(8);
            if (o & 16) c.Skip(1);
            if (o & 32) c.Skip(1);
            int halign = 0;
            if (o & 64) halign = c.Byte();
            TFPoint align{0, 0, z};
            if (o & 128) align = Point2(c, z);
            if ((o & 256) && ver_ != acR09) extrusion();
            if (halign) {
              g.I16(72, halign);
              g.Point(11, align);
            }
          }
          break;
        }
        case 9:
        case 11:
          for (int k = 0; k < 4; ++k) g.Point(10 + k, Point2(c, z));
          if (o & 1) extrusion();
          break;
        case 22:
          for (int k = 0; k < 4; ++k) {
            TFPoint p = Point2(c, 0);
            const bool hasZ = ver_ == acR09 ? (o & (1 << k)) != 0 : !(flags & 4);
            if (hasZ) p.Z = c.Double();
            g.Point(10 + k, p);
          }
          break;
        case 14:
        case 23: {
          const int block = c.UWord();
          g.Str(2, Name(blockNames_, block));
          if (type == 14) {
            g.Point(10, Point2(c, z));
            if (o & 1) g.Real(41, c.Double());
            if (o & 2) g.Real(42, c.Double());
            if (o & 4) g.Real(50, c.Angle());
            if (o & 8) g.Real(43, c.Double());
            if (o & 256) extrusion();
            if (o & 16) g.I16(70, c.UWord());
            if (o & 32) g.I16(71, c.UWord());
            if (o & 64) g.Real(44, c.Double());
            if (o & 128) g.Real(45, c.Double());
            children = (flags & 128) != 0;
            if (children) g.I16(66, 1);
          } else {
            c.Skip(40);
            if (o & 1) g.Point(10, Point2(c, z));
            if ((o & 2) && (ver_ != acR12 || !(o & 1))) g.I16(70, c.Byte());
            if (o & 4) g.Str(1, c.String());
            // The definition points and texts' positions (not kept: the
            // block draws the dimension), then the extrusion: 24 bytes for
            // each of bits 3-6, 8 for each of bits 7-11 and 13.
            std::size_t skip = 0;
            for (int bit = 3; bit <= 13; ++bit)
              if (bit != 12 && (o & (1 << bit))) skip += bit <= 6 ? 24 : 8;
            if (o & 0x4000) {
              c.Skip(skip);
              extrusion();
            }
          }
          break;
        }
        case 19: {
          int pflags = closed ? 1 : 0;
          if (o & 1) pflags |= c.Byte();
          if (pflags) g.I16(70, pflags);
          if (o & 2) g.Real(40, c.Double());
          if (o & 4) g.Real(41, c.Double());
          if (o & 8) extrusion();
          int mc = 0, nc = 0;
          if (o & 16) mc = c.UWord();
          if (o & 32) nc = c.UWord();
          if (o & 64) {
            mc = c.UWord();
            nc = c.UWord();
          }
          if (mc) g.I16(71, mc);
          if (nc) g.I16(72, nc);
          g.Point(10, {0, 0, z});
          g.I16(66, 1);
          children = true;
          break;
        }
        case 20: {
          TFPoint p{0, 0, z};
          if (!(o & 32)) p = Point2(c, z);
          g.Point(10, p);
          const double startWidth = (o & 1) ? c.Double() : 0;
          const double endWidth = (o & 2) ? c.Double() : 0;
          const double bulge = (o & 4) ? c.Double() : 0;
          const int vf = (o & 8) ? c.Byte() : 0;
          // The vertices of 3D polylines and of meshes (flags 64, 128) have
          // no width, whatever their record holds.
          const bool wide = !(vf & 0xC0);
          if ((o & 1) && wide) g.Real(40, startWidth);
          if ((o & 2) && wide) g.Real(41, endWidth);
          if (o & 4) g.Real(42, bulge);
          if (o & 8) {
            g.I16(70, vf);
            if (vf == 128) {
              g.I16(71, c.Word());
              g.I16(72, c.Word());
              g.I16(73, c.Word());
              if (o & 256) g.I16(74, c.Word());
            }
          }
          break;
        }
        default:
          break;
      }
    } catch (const EdwgError&) {
      // A record shorter than its fields say: what was read stays.
    }
    out.Str(0, name);
    if (handle) out.Handle(5, handle);
    out.buf += g.buf;
    std::size_t at = next;
    if (children && depth < 2) {
      // Attributes or vertices up to the SEQEND record.
      while (at < limit && at < d_.size()) {
        const int t = uint8_t(d_[at]);
        if (t == 17) {
          at = std::max(Next(at), at + 1);
          break;
        }
        if (t != 16 && t != 20) break;
        at = ReadEntity(at, limit, out, inBlock, ownElevation, depth + 1);
      }
      out.Str(0, "SEQEND");
    }
    return at;
  }

  // A block: its BLOCK record, its entities and the ENDBLK record.
  std::size_t ReadBlock(std::size_t pos, std::size_t limit, TDxfGroups& out, int index) {
    const std::size_t next = std::max(Next(pos), pos + 1);
    TDxfGroups g;
    double elevation = 0;
    TFPoint base;
    uint64_t handle = 0;
    std::string xref;
    const int flags = blockFlags_[std::size_t(index)];
    try {
      TDwgCursor c(d_, pos + 4, std::min(next, d_.size()));
      const TCommon m = Common(c, 12, uint8_t(d_[pos + 1]), 0, true, g);
      handle = m.Handle;
      elevation = m.Elevation;
      base = Point2(c, elevation);
      // Option bits 4 (without 2): a text that is not kept; 2: the path of
      // the drawing an external reference comes from.
      if ((m.Opt & 6) == 4) {
        c.String();
      } else if (m.Opt & 2) {
        xref = c.String();
        if (!(flags & 4) || xref.empty() || xref[0] == '*') xref.clear();
      }
    } catch (const EdwgError&) {
    }
    out.Str(0, "BLOCK");
    if (handle) out.Handle(5, handle);
    out.buf += g.buf;
    out.Str(2, blockNames_[std::size_t(index)]);
    out.I16(70, flags & 0x47);
    out.Point(10, base);
    if (!xref.empty()) out.Str(1, xref);
    std::size_t at = next;
    while (at < limit && at < d_.size()) {
      const int t = uint8_t(d_[at]);
      if (t == 13) {
        at = std::max(Next(at), at + 1);
        break;
      }
      if (t == 12) break;
      at = ReadEntity(at, limit, out, true, elevation);
    }
    out.Str(0, "ENDBLK");
    return at;
  }

  const std::string& d_;
  TciDWGVersion ver_;
  std::size_t nameLen_ = 32;
  std::vector<std::string> blockNames_, layerNames_, ltypeNames_;
  std::vector<int32_t> blockOffsets_;
  std::vector<int> blockFlags_;
};

}  // namespace

std::string DwgR12ToBinaryDxf(const std::string& data, TciDWGVersion v) {
  TR12Decoder decoder(data, v);
  return decoder.Run();
}

}  // namespace cadlib
