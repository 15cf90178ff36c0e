#include "cadlib/dwg/ci_dwg_table_cells.h"

#include "cadlib/base/ci_colors.h"

namespace cadlib {

namespace {

// A colour of a table, a cell or a table style. From 2004 the full record
// (index, value, names), of which the index is kept. Before, a number: 0
// is followed by the full record (value, flags, names), in 2000 files and
// in the R13 and R14 files that carry tables alike; below 4096 an index;
// above, a flags word followed by a true colour and a transparency as its
// bits announce (the low 12 bits are the index).
int ReadCmc(TdwgBits& b, const TDwgText& text, TciDWGVersion v) {
  const int index = b.BS();
  if (v >= acR2004) {
    const uint32_t value = uint32_t(b.BL());
    const int named = b.RC();
    if (named & 1) text();
    if (named & 2) text();
    switch (value >> 24) {
      case 0xC0: return 256;  // by layer
      case 0xC1: return 0;    // by block
      case 0xC3: return int(value & 0xFF);
      default: return index;
    }
  }
  if (index == 0) {
    const uint32_t value = uint32_t(b.BL());
    const int named = b.RC();
    if (named & 1) text();
    if (named & 2) text();
    switch (value >> 24) {
      case 0xC1: return 0;
      case 0xC2:
        return ConvertColorCADToIndexColor(MakeColorCAD(acRGBColor, BGRToRGB(value & 0xFFFFFF)), true);
      case 0xC3: return int(value & 0xFFFFFF);
      case 0xC8: return 7;  // none: the default, as DXF files give it
      default: return 256;
    }
  }
  if (index >= 0 && index < 4096) return index;
  const uint16_t flags = uint16_t(index);
  if ((flags & 0x8000) && !(flags & 0x4000)) b.BL();
  if (flags & 0x2000) b.BL();
  return flags & 0xFFF;
}

void Need(const TdwgBits& b, uint64_t count, uint64_t bitsEach, const char* what) {
  if (count > b.Remaining() / bitsEach) throw EdwgError(what);
}

// The border of each side in the order of the cell's override bits: top,
// right, bottom, left, with the model's index of that side.
constexpr int kSides[4] = {5, 1, 2, 4};

// A typed value: from 2007 on behind its flags, and followed by its unit,
// format and shown text.
void ReadDwgValue(TdwgBits& b, const TDwgText& text, TciDWGVersion v, TDwgValue& out) {
  if (v >= acR2007) b.BL();  // flags
  out.Type = b.BL();
  switch (out.Type) {
    case 0:
    case 1: out.Long = b.BL(); break;
    case 2: out.Real = b.BD(); break;
    case 4: out.Text = text(); break;
    case 8:
    case 128: {
      const int32_t n = b.BL();
      if (n < 0) throw EdwgError("Bad value size");
      Need(b, uint64_t(n), 8, "Bad value size");
      out.Bytes = b.Bytes(std::size_t(n));
      break;
    }
    case 16:
    case 32: {
      const int32_t n = b.BL();
      if (n != 16 && n != 24) throw EdwgError("Bad value size");
      out.Point.X = b.RD();
      out.Point.Y = b.RD();
      if (out.Type == 32) out.Point.Z = b.RD();
      break;
    }
    case 64: out.HandleValue = true; break;
    default: throw EdwgError("Bad value type");
  }
  if (v >= acR2007) {
    out.Unit = b.BL();
    text();  // format
    out.Shown = text();
  }
}

void EmitValue(TDxfGroups& g, const TDwgValue& v) {
  g.I32(90, v.Type);
  switch (v.Type) {
    case 0:
    case 1: g.I32(91, v.Long); break;
    case 2: g.Real(140, v.Real); break;
    case 4: g.Str(1, v.Text); break;
    case 8:
    case 128:
      g.I32(92, int32_t(v.Bytes.size()));
      for (std::size_t at = 0; at < v.Bytes.size(); at += 127) g.Binary(310, v.Bytes.substr(at, 127));
      break;
    case 16: g.Point2(11, v.Point); break;
    case 32: g.Point(11, v.Point); break;
    case 64: g.Handle(330, v.Handle); break;
    default: break;
  }
}

}  // namespace

void ReadDwgTableData(TdwgBits& b, const TDwgText& text, TciDWGVersion v, TDwgTable& t) {
  t.Flags = b.BS();
  t.Direction = b.P3BD();
  t.Cols = b.BL();
  t.Rows = b.BL();
  if (t.Rows < 0 || t.Cols < 0) throw EdwgError("Bad table size");
  // Every width, height and cell takes at least two bits.
  Need(b, uint64_t(t.Rows) + uint64_t(t.Cols) + uint64_t(t.Rows) * uint64_t(t.Cols), 2, "Bad table size");
  for (int32_t i = 0; i < t.Cols; ++i) t.ColWidths.push_back(b.BD());
  for (int32_t i = 0; i < t.Rows; ++i) t.RowHeights.push_back(b.BD());
  const uint64_t cells = uint64_t(t.Rows) * uint64_t(t.Cols);
  t.Cells.resize(std::size_t(cells));
  for (TDwgTableCell& c : t.Cells) {
    c.Type = b.BS();
    c.EdgeFlags = b.RC();
    c.Merged = b.B();
    c.AutoFit = b.B();
    c.MergedWidth = b.BL();
    c.MergedHeight = b.BL();
    c.Rotation = b.BD();
    if (c.Type == 1) {
      if (v < acR2007) c.Text = text();
    } else if (c.Type == 2) {
      c.BlockScale = b.BD();
      if (b.B()) {
        const int n = b.BS();
        if (n < 0) throw EdwgError("Bad attribute count");
        Need(b, uint64_t(n), 3, "Bad attribute count");
        for (int i = 0; i < n; ++i) {
          b.BS();  // the definition's index
          c.AttdefTexts.push_back(text());
        }
        c.Attdefs.resize(c.AttdefTexts.size());
      }
    }
    c.HasOverride = b.B();
    if (c.HasOverride) {
      c.Override = b.BL();
      c.VirtualEdge = b.RC();
      const int32_t f = c.Override;
      if (f & 0x01) c.Alignment = b.BS();
      if (f & 0x02) c.FillNone = b.B();
      if (f & 0x04) c.FillColor = ReadCmc(b, text, v);
      if (f & 0x08) c.TextColor = ReadCmc(b, text, v);
      if (f & 0x20) c.TextHeight = b.BD();
      for (int s = 0; s < 4; ++s) {
        const int side = kSides[s];
        if (f & (0x40 << s)) c.BorderColor[side] = ReadCmc(b, text, v);
        if (f & (0x400 << s)) c.BorderWeight[side] = b.BS();
        if (f & (0x4000 << s)) c.BorderVisible[side] = b.BS();
      }
    }
    if (v >= acR2007) {
      b.BL();
      TDwgValue value;
      ReadDwgValue(b, text, v, value);
      if (c.Type == 1) c.Text = value.Type == 4 ? value.Text : value.Shown;
      c.HasValue = true;
      c.DataType = value.Type;
      c.UnitType = value.Unit;
    }
  }
  if (b.B()) {
    const int32_t f = t.TableOverride = b.BL();
    if (f & 0x01) t.TitleSuppressed = b.B();
    if (f & 0x02) t.HeaderSuppressed = b.B();
    if (f & 0x04) t.FlowDirection = b.BS();
    if (f & 0x08) t.HorzMargin = b.BD();
    if (f & 0x10) t.VertMargin = b.BD();
    for (int i = 0; i < 3; ++i)
      if (f & (0x20 << i)) ReadCmc(b, text, v);  // text colours of the row kinds
    for (int i = 0; i < 3; ++i)
      if (f & (0x100 << i)) b.B();  // no fills
    for (int i = 0; i < 3; ++i)
      if (f & (0x800 << i)) ReadCmc(b, text, v);  // fill colours
    for (int i = 0; i < 3; ++i)
      if (f & (0x4000 << i)) b.BS();  // alignments
    for (int i = 0; i < 3; ++i)
      if (f & (0x100000 << i)) b.BD();  // text heights
  }
  if (b.B()) {
    const int32_t f = t.BorderColorOverride = b.BL();
    for (int i = 0; i < 18; ++i)
      if (f & (1 << i)) ReadCmc(b, text, v);
  }
  if (b.B()) {
    const int32_t f = t.BorderWeightOverride = b.BL();
    for (int i = 0; i < 18; ++i)
      if (f & (1 << i)) b.BS();
  }
  if (b.B()) {
    const int32_t f = t.BorderVisibleOverride = b.BL();
    for (int i = 0; i < 18; ++i)
      if (f & (1 << i)) b.BS();
  }
}

void ReadDwgTableHandles(TdwgBits& h, uint64_t self, TciDWGVersion, TDwgTable& t) {
  t.Style = h.H().Absolute(self);
  // Each cell has one handle: a text cell its field, a block cell its block.
  for (TDwgTableCell& c : t.Cells) {
    (c.Type == 2 ? c.Block : c.Field) = h.H().Absolute(self);
    for (uint64_t& a : c.Attdefs) a = h.H().Absolute(self);
    if (c.HasOverride && (c.Override & 0x10)) c.TextStyle = h.H().Absolute(self);
  }
}

void EmitDwgTable(TDxfGroups& g, const TDwgTable& t, const std::function<std::string(uint64_t)>& styleName) {
  g.Str(100, "AcDbTable");
  if (t.Style) g.Handle(342, t.Style);
  g.Point(11, t.Direction);
  g.I32(90, t.Flags);
  g.I32(91, t.Rows);
  g.I32(92, t.Cols);
  g.I32(93, t.TableOverride);
  g.I32(94, t.BorderColorOverride);
  g.I32(95, t.BorderWeightOverride);
  g.I32(96, t.BorderVisibleOverride);
  for (double h : t.RowHeights) g.Real(141, h);
  for (double w : t.ColWidths) g.Real(142, w);
  for (const TDwgTableCell& c : t.Cells) {
    g.I16(171, c.Type);
    g.I16(172, c.EdgeFlags);
    g.I16(173, c.Merged ? 1 : 0);
    g.I16(174, c.AutoFit ? 1 : 0);
    g.I16(175, c.MergedWidth);
    g.I16(176, c.MergedHeight);
    g.I16(177, c.HasOverride ? c.Override : 0);
    g.I16(178, c.VirtualEdge);
    g.Real(145, c.Rotation);
    if (c.Type == 1) {
      g.Str(1, c.Text);
    } else if (c.Type == 2) {
      if (c.Block) g.Handle(340, c.Block);
      g.Real(144, c.BlockScale);
      if (!c.Attdefs.empty()) {
        g.I16(179, int(c.Attdefs.size()));
        for (std::size_t i = 0; i < c.Attdefs.size(); ++i) {
          g.Handle(331, c.Attdefs[i]);
          g.Str(300, c.AttdefTexts[i]);
        }
      }
    }
    if (c.Field) g.Handle(344, c.Field);
    if (c.HasValue) {
      // The value's kind and unit, as a DXF file's value block gives them
      // (its text went with the cell's).
      g.Str(301, "CELL_VALUE");
      g.I32(90, c.DataType);
      g.I32(94, c.UnitType);
      g.Str(304, "ACVALUE_END");
    }
    if (!c.HasOverride) continue;
    const int32_t f = c.Override;
    if (f & 0x01) g.I16(170, c.Alignment);
    if (f & 0x02) g.I16(283, c.FillNone ? 0 : 1);
    if (f & 0x04) g.I16(63, c.FillColor);
    if (f & 0x08) g.I16(64, c.TextColor);
    if (f & 0x10) {
      const std::string s = styleName(c.TextStyle);
      if (!s.empty()) g.Str(7, s);
    }
    if (f & 0x20) g.Real(140, c.TextHeight);
    for (int s = 0; s < 4; ++s) {
      const int side = kSides[s];
      if (f & (0x40 << s)) g.I16(64 + side, c.BorderColor[side]);
      if (f & (0x400 << s)) g.I16(274 + side, c.BorderWeight[side]);
      if (f & (0x4000 << s)) g.I16(284 + side, c.BorderVisible[side]);
    }
  }
  const int32_t f = t.TableOverride;
  if (f & 0x01) g.I16(280, t.TitleSuppressed ? 1 : 0);
  if (f & 0x02) g.I16(281, t.HeaderSuppressed ? 1 : 0);
  if (f & 0x04) g.I16(70, t.FlowDirection);
  if (f & 0x08) g.Real(40, t.HorzMargin);
  if (f & 0x10) g.Real(41, t.VertMargin);
}

void ReadDwgField(TdwgBits& b, const TDwgText& text, TciDWGVersion v, uint64_t handleBitsLeft, TDwgField& f) {
  f.Evaluator = text();
  f.Code = text();
  const int32_t children = b.BL();
  if (children < 0 || uint64_t(children) * 8 > handleBitsLeft) throw EdwgError("Bad field child count");
  f.Children.resize(std::size_t(children));
  const int32_t objects = b.BL();
  if (objects < 0 || (uint64_t(children) + uint64_t(objects)) * 8 > handleBitsLeft)
    throw EdwgError("Bad field object count");
  f.Objects.resize(std::size_t(objects));
  if (v < acR2007) f.Format = text();
  f.EvalOption = b.BL();
  f.Filing = b.BL();
  f.State = b.BL();
  f.EvalStatus = b.BL();
  f.ErrorCode = b.BL();
  f.ErrorMessage = text();
  ReadDwgValue(b, text, v, f.Value);
  f.ValueText = text();
  b.BL();  // the value text's length
  const int32_t n = b.BL();
  if (n < 0) throw EdwgError("Bad field data count");
  Need(b, uint64_t(n), 4, "Bad field data count");
  for (int32_t i = 0; i < n; ++i) {
    std::string key = text();
    TDwgValue value;
    ReadDwgValue(b, text, v, value);
    f.Data.emplace_back(std::move(key), std::move(value));
  }
}

void ReadDwgFieldHandles(TdwgBits& h, uint64_t self, TDwgField& f) {
  for (uint64_t& c : f.Children) c = h.H().Absolute(self);
  for (uint64_t& o : f.Objects) o = h.H().Absolute(self);
  if (f.Value.HandleValue) f.Value.Handle = h.H().Absolute(self);
  for (auto& [key, value] : f.Data)
    if (value.HandleValue) value.Handle = h.H().Absolute(self);
}

int32_t ReadDwgFieldListCount(TdwgBits& b, uint64_t handleBitsLeft) {
  const int32_t n = b.BL();
  b.B();
  if (n < 0 || uint64_t(n) * 8 > handleBitsLeft) throw EdwgError("Bad field list count");
  return n;
}

void EmitDwgField(TDxfGroups& g, uint64_t handle, const TDwgField& f) {
  g.Str(0, "FIELD");
  g.Handle(5, handle);
  g.Handle(330, f.Owner);
  g.Str(100, "AcDbField");
  g.Str(1, f.Evaluator);
  g.Str(2, f.Code);
  g.I32(90, int32_t(f.Children.size()));
  for (uint64_t c : f.Children) g.Handle(360, c);
  g.I32(97, int32_t(f.Objects.size()));
  for (uint64_t o : f.Objects) g.Handle(331, o);
  g.Str(4, f.Format);
  g.I32(91, f.EvalOption);
  g.I32(92, f.Filing);
  g.I32(94, f.State);
  g.I32(95, f.EvalStatus);
  g.I32(96, f.ErrorCode);
  g.Str(300, f.ErrorMessage);
  g.I32(93, int32_t(f.Data.size()));
  for (const auto& [key, value] : f.Data) {
    g.Str(6, key);
    EmitValue(g, value);
  }
  g.Str(7, "ACFD_FIELD_VALUE");
  EmitValue(g, f.Value);
  g.Str(301, f.ValueText);
  g.I32(98, int32_t(f.ValueText.size()));
}

void EmitDwgFieldList(TDxfGroups& g, uint64_t handle, uint64_t owner, const std::vector<uint64_t>& fields) {
  g.Str(0, "FIELDLIST");
  g.Handle(5, handle);
  g.Handle(330, owner);
  g.Str(100, "AcDbIdSet");
  g.I32(90, int32_t(fields.size()));
  for (uint64_t f : fields) g.Handle(330, f);
  g.Str(100, "AcDbFieldList");
}

void ReadDwgTableStyle(TdwgBits& b, const TDwgText& text, TciDWGVersion v, TDwgTableStyle& s) {
  s.Description = text();
  s.FlowDirection = b.BS();
  s.Flags = b.BS();
  s.HorzMargin = b.BD();
  s.VertMargin = b.BD();
  s.TitleSuppressed = b.B();
  s.HeaderSuppressed = b.B();
  for (TDwgTableStyle::TCell& c : s.Cells) {
    c.TextHeight = b.BD();
    c.Alignment = b.BS();
    c.TextColor = ReadCmc(b, text, v);
    c.FillColor = ReadCmc(b, text, v);
    c.BkColorOn = b.B();
    for (int i = 0; i < 6; ++i) {
      c.BorderWeight[i] = int16_t(uint16_t(b.BS()));
      c.BorderVisible[i] = b.B();
      c.BorderColor[i] = ReadCmc(b, text, v);
    }
    if (v == acR2007) {
      c.DataType = b.BS();
      c.UnitType = b.BS();
    }
  }
  s.Read = true;
}

void ReadDwgTableStyleHandles(TdwgBits& h, uint64_t self, TDwgTableStyle& s) {
  for (TDwgTableStyle::TCell& c : s.Cells) c.TextStyle = h.H().Absolute(self);
}

void EmitDwgTableStyle(TDxfGroups& g, uint64_t handle, const TDwgTableStyle& s,
                       const std::function<std::string(uint64_t)>& styleName) {
  g.Str(0, "TABLESTYLE");
  g.Handle(5, handle);
  if (s.Owner) g.Handle(330, s.Owner);
  g.Str(100, "AcDbTableStyle");
  if (!s.Read) return;
  g.Str(3, s.Description);
  g.I16(70, s.FlowDirection);
  g.I16(71, s.Flags);
  g.Real(40, s.HorzMargin);
  g.Real(41, s.VertMargin);
  g.I16(280, s.TitleSuppressed ? 1 : 0);
  g.I16(281, s.HeaderSuppressed ? 1 : 0);
  for (const TDwgTableStyle::TCell& c : s.Cells) {
    // Each cell style starts with its text style, named or not.
    g.Str(7, c.TextStyle ? styleName(c.TextStyle) : std::string());
    g.Real(140, c.TextHeight);
    g.I16(170, c.Alignment);
    g.I16(62, c.TextColor);
    g.I16(63, c.FillColor);
    g.I16(283, c.BkColorOn ? 1 : 0);
    g.I32(90, c.DataType);
    g.I32(91, c.UnitType);
    for (int i = 0; i < 6; ++i) {
      g.I16(274 + i, c.BorderWeight[i]);
      g.I16(284 + i, c.BorderVisible[i] ? 1 : 0);
      g.I16(64 + i, c.BorderColor[i]);
    }
  }
}

}  // namespace cadlib
