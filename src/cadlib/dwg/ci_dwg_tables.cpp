// The DWG table records (block records, layers, viewports, application
// names, text styles, line types, dimension styles) and their writing as
// the TABLES section of the binary DXF.
#include "cadlib/dwg/ci_dwg_reader_internal.h"

namespace cadlib {
namespace dwg {

// Dimension styles: the values in the order of the release (R13/R14 and
// 2000 and later differ throughout), the text style and the arrow blocks.
void TDwgDecoder::ReadDimStyle(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TDimStyle d;
  int flags = 0;
  TableCommon(o, d.Name, flags);
  TGroups& g = d.Body;
  auto bools = [&](std::initializer_list<int> codes) {
    for (int c : codes) {
      const bool v = b.B();
      if (c) g.I16(c, v ? 1 : 0);
    }
  };
  auto reals = [&](std::initializer_list<int> codes) {
    for (int c : codes) {
      const double v = b.BD();
      if (c) g.Real(c, v);
    }
  };
  auto shorts = [&](std::initializer_list<int> codes) {
    for (int c : codes) {
      const int v = b.BS();
      if (c) g.I16(c, v);
    }
  };
  auto colours = [&] {
    for (int c : {176, 177, 178}) g.I16(c, ReadColor(o));
  };
  // Line weights in hundredths of a millimetre; the negative ones are
  // ByLayer, ByBlock and Default.
  auto weight = [&](int c) { g.I16(c, int16_t(b.BS())); };
  std::string arrowNames[3];  // R13 and R14: the arrow blocks by name
  if (!R2000()) {
    bools({0, 0, 73, 74, 75, 76});
    bools({170});  // DIMALT
    bools({0, 173, 174, 0});
    b.RC();
    b.RC();
    bools({281, 282});
    for (int i = 0; i < 3; ++i) b.RC();
    b.B();
    for (int i = 0; i < 3; ++i) b.RC();
    g.I16(77, b.RC());
    shorts({0, 0, 271, 0, 0, 0});
    reals({40, 41, 42, 0, 44, 0, 0, 0, 0});
    reals({140, 141, 0, 0, 144, 0, 0, 147});
    o.Text();
    o.Text();
    for (std::string& name : arrowNames) name = o.Text();
    colours();
  } else {
    g.Str(3, o.Text());
    g.Str(4, o.Text());
    reals({40, 41, 42, 0, 44, 0, 0, 0, 0});
    if (R2007()) {
      b.BD();
      b.BD();
      b.BS();
      ReadColor(o);
    }
    bools({0, 0, 73, 74, 75, 76});
    g.I16(77, b.BS());
    shorts({0, 0});
    if (R2007()) b.BS();
    reals({140, 141, 0, 0, 144, 0, 0, 147});
    b.BD();
    bools({170});  // DIMALT
    b.BS();
    bools({0, 173, 174, 0});
    colours();
    shorts({0, 271, 0, 0, 0});
    shorts({0, 0, 0, 0, 0, 0});
    bools({281, 282});
    shorts({0, 0, 0, 0});
    b.B();
    b.BS();
    if (R2007()) b.B();
    SkipSubUnits(o);
    weight(371);
    weight(372);
  }
  d.Flags = (flags & 0x50) | (b.B() ? 1 : 0);
  g.Handle(340, o.h.H().Absolute(o.handle));
  if (R2000()) {
    for (int c : {341, 342, 343, 344}) {
      const uint64_t h = o.h.H().Absolute(o.handle);
      if (h) g.Handle(c, h);
    }
  }
  for (int i = 0; i < 3; ++i) d.ArrowNames[std::size_t(i)] = arrowNames[i];
  dimStyles_[handle] = std::move(d);
}

// Block records: name, flags, base point and, for an external reference,
// the referenced file.
void TDwgDecoder::ReadBlockRecord(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TBlockRecord r;
  r.Handle = handle;
  int flags = 0;
  TableCommon(o, r.Name, flags);
  const bool anonymous = b.B(), hasAttribs = b.B(), isXref = b.B(), overlaid = b.B();
  if (R2000()) b.B();  // loaded
  r.Flags = (anonymous ? 1 : 0) | (hasAttribs ? 2 : 0) | (isXref ? 4 : 0) | (overlaid ? 8 : 0) | (flags & 16);
  const int32_t owned = R2004() && !isXref && !overlaid ? b.BL() : 0;
  r.Base = b.P3BD();
  if (isXref) {
    // The referenced file's path follows the base point; a record cut
    // short keeps the block without it.
    try {
      r.XrefPath = o.Text();
    } catch (const std::exception&) {
      r.XrefPath.clear();
    }
  }
  // The order of the block's entities, behind the BLOCK entity's handle:
  // none for external references; a record whose handles end early keeps
  // the order of the handles.
  try {
    o.h.H();  // the BLOCK entity
    if (!R2004()) {
      if (!isXref && !overlaid) {
        r.First = o.h.H().Absolute(handle);
        r.Last = o.h.H().Absolute(handle);
      }
    } else {
      if (owned < 0 || uint64_t(owned) * 8 > o.h.Remaining()) throw EdwgError("Bad owned object count");
      r.Owned.reserve(std::size_t(owned));
      for (int32_t i = 0; i < owned; ++i) r.Owned.push_back(o.h.H().Absolute(handle));
    }
  } catch (const EdwgError&) {
    r.First = r.Last = 0;
    r.Owned.clear();
  }
  records_[handle] = r;
}

// Layers: flags (R13 and R14 as single bits), line weight, colour and
// line type.
void TDwgDecoder::ReadLayer(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TLayer l;
  int flags = 0;
  TableCommon(o, l.Name, flags);
  int bits;
  if (!R2000()) {
    bits = b.B() ? 1 : 0;
    bits |= b.B() ? 2 : 0;  // off
    bits |= b.B() ? 4 : 0;
    bits |= b.B() ? 8 : 0;
    bits |= 16;
  } else {
    bits = b.BS();
    l.Weight = LineWeightByIndex((bits >> 5) & 31);
  }
  l.Flags = (bits & 1) | ((bits & 4) ? 2 : 0) | ((bits & 8) ? 4 : 0) | (flags & 0x50);
  l.Off = (bits & 2) != 0;
  l.Plot = (bits & 16) != 0;
  l.Color = ReadColor(o, &l.Rgb, &l.ColorName);
  if (l.Color < 0) {
    l.Off = true;
    l.Color = -l.Color;
  }
  if (R2000()) o.h.H();  // plot style
  if (R2007()) o.h.H();  // material
  l.LType = o.h.H().Absolute(handle);
  layers_[handle] = l;
}

// Viewport configurations: the view of the model tiles.
void TDwgDecoder::ReadVPort(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TDwgVPort v;
  TableCommon(o, v.Name, v.Flags);
  v.Flags &= 0x50;
  v.Height = b.BD();
  const double width = b.BD();
  v.Aspect = v.Height != 0 ? width / v.Height : 0;
  v.Centre = b.P2RD();
  v.Target = b.P3BD();
  v.Direction = b.P3BD();
  v.Twist = b.BD();
  b.BD();  // lens length
  b.BD();  // front and back clipping
  b.BD();
  b.Skip(4);
  if (R2000()) b.Skip(8);
  if (R2007()) {
    b.B();
    b.RC();
    b.BD();
    b.BD();
    ReadColor(o);
  }
  b.P2RD();  // lower-left and upper-right corners
  b.P2RD();
  b.B();
  v.CircleZoom = b.BS();
  // From 2000 on the record carries its own UCS behind the grid and snap
  // settings; a record cut short before it keeps the world's.
  if (R2000()) {
    try {
      b.Skip(4);  // fast zoom, UCS icon, grid on
      b.P2RD();   // grid spacing
      b.Skip(2);  // snap on, snap style
      b.BS();     // snap isometric pair
      b.BD();     // snap rotation
      b.P2RD();   // snap base and spacing
      b.P2RD();
      b.B();
      const bool perViewport = b.B();
      const TFPoint origin = b.P3BD(), xDir = b.P3BD(), yDir = b.P3BD();
      v.Ucs = true;
      v.UcsPerViewport = perViewport;
      v.UcsOrigin = origin;
      v.UcsXDir = xDir;
      v.UcsYDir = yDir;
    } catch (const EdwgError&) {
    }
  }
  vports_[handle] = v;
}

// Application names: kept only when they read whole.
void TDwgDecoder::ReadAppId(TObj& o, uint64_t handle) {
  int flags = 0;
  std::string name;
  TableCommon(o, name, flags);
  appIds_[handle] = name;
  appIdFlags_[handle] = flags & 0x50;
}

// Text styles: sizes, generation and the font files.
void TDwgDecoder::ReadTextStyle(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TStyle s;
  int flags = 0;
  TableCommon(o, s.Name, flags);
  const bool vertical = b.B(), shape = b.B();
  s.Flags = (flags & 0x50) | (shape ? 1 : 0) | (vertical ? 4 : 0);
  s.Height = b.BD();
  s.Width = b.BD();
  s.Oblique = b.BD();
  s.Generation = b.RC();
  s.LastHeight = b.BD();
  s.Font = o.Text();
  s.BigFont = o.Text();
  s.Eed = std::move(o.eed);
  styles_[handle] = std::move(s);
}

// Line types: description, length and the dashes with their texts and
// shapes.
void TDwgDecoder::ReadLType(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TLType t;
  int flags = 0;
  TableCommon(o, t.Name, flags);
  t.Flags = flags & 0x50;
  t.Description = o.Text();
  t.Length = b.BD();
  b.RC();  // alignment
  const int n = b.RC();
  bool texts = false;
  for (int i = 0; i < n; ++i) {
    TLTypeDash d;
    d.Length = b.BD();
    d.Shape = uint16_t(b.BS());
    d.XOffset = b.RD();
    d.YOffset = b.RD();
    d.Scale = b.BD();
    d.Rotation = b.BD();
    d.Flags = b.BS() & 7;
    texts = texts || (d.Flags & 2);
    t.Dashes.push_back(d);
  }
  // The texts lie in one area behind the dashes, each where the number of
  // its dash says (the first at its start): 256 bytes before 2007, 512
  // bytes of UTF-16 from 2007 on (places counted in characters), there
  // only when a dash is a text.
  std::string area;
  try {
    if (!R2007() || texts)
      for (int i = 0, size = R2007() ? 512 : 256; i < size; ++i) area += char(b.RC());
  } catch (const EdwgError&) {
    // A cut area: its texts as far as they were read.
  }
  for (TLTypeDash& d : t.Dashes) {
    if (!(d.Flags & 2)) continue;
    const std::size_t at = std::size_t(d.Shape) * (R2007() ? 2 : 1);
    d.Shape = 0;
    for (std::size_t k = at; k < area.size(); k += R2007() ? 2 : 1) {
      const unsigned c = R2007() && k + 1 < area.size()
                             ? unsigned(uint8_t(area[k])) | (unsigned(uint8_t(area[k + 1])) << 8)
                             : unsigned(uint8_t(area[k]));
      if (c == 0) break;
      if (R2007()) AppendUtf8(d.Text, c);
      else d.Text += char(c);
    }
  }
  // Each dash's style (the font of its text or shape) follows the common
  // handles.
  try {
    for (TLTypeDash& d : t.Dashes) d.Style = o.h.H().Absolute(handle);
  } catch (const EdwgError&) {
    // Dashes without their styles draw no text or shape.
  }
  ltypes_[handle] = t;
}

// Styles of shape files keep no name in the file: they are named "SHAPE0",
// "SHAPE1", ... in table order, each with the first number no other style
// of the table uses.
void TDwgDecoder::NameShapeStyles() {
  std::set<std::string> used;
  for (const auto& [h, st] : styles_) used.insert(modeltext::Upper(st.Name));
  int next = 0;
  for (auto& [h, st] : styles_) {
    if (!st.Name.empty()) continue;
    while (used.count("SHAPE" + std::to_string(next))) ++next;
    st.Name = "SHAPE" + std::to_string(next);
    used.insert(st.Name);
  }
}

void TDwgDecoder::NameBlockRecords() {
  // Anonymous block records named only by their kind ("*X", "*D" of R13
  // and R14) take a number, so that inserts find them by name.
  int anonymous = 0;
  for (auto& [h, r] : records_)
    if (r.Name.size() == 2 && r.Name[0] == '*') r.Name += std::to_string(++anonymous);
  // Paper layouts: a file may name the block records of every paper layout
  // "*Paper_Space". The active one keeps the name (its entities say only
  // that they lie in paper space); the others become "*Paper_Space0",
  // "*Paper_Space1" ... in the order of their layouts' tabs, so that each
  // layout keeps a block of its own.
  std::set<uint64_t> owners;
  for (const TEntity& e : entities_)
    if (e.EntMode == 0) owners.insert(e.Owner);
  std::vector<uint64_t> papers;
  for (const auto& [h, r] : records_)
    if (modeltext::Upper(r.Name).rfind("*PAPER_SPACE", 0) == 0) papers.push_back(h);
  uint64_t active = 0;
  for (uint64_t h : papers)
    if (!owners.count(h)) {
      active = h;
      break;
    }
  if (!active && !papers.empty()) active = papers.front();
  auto tab = [&](uint64_t h) {
    for (const TLayout& l : layouts_)
      if (l.Record == h) return l.TabOrder;
    return 1 << 30;
  };
  std::stable_sort(papers.begin(), papers.end(), [&](uint64_t a, uint64_t b) { return tab(a) < tab(b); });
  int next = 0;
  for (uint64_t h : papers) records_[h].Name = h == active ? "*Paper_Space" : "*Paper_Space" + std::to_string(next++);
}

namespace {

// A table record's start: its kind, handle (`handleCode` 5, dimension
// styles 105), name and flags.
void RecordHead(TGroups& g, const char* kind, uint64_t h, const std::string& name, int flags, int handleCode = 5) {
  g.Str(0, kind);
  g.Handle(handleCode, h);
  g.Str(2, name);
  g.I16(70, flags);
}

}  // namespace

void TDwgDecoder::EmitLTypes(TGroups& g) {
  for (const auto& [h, t] : ltypes_) {
    RecordHead(g, "LTYPE", h, t.Name, t.Flags);
    g.Str(3, t.Description);
    g.I16(72, 65);
    g.I16(73, int(t.Dashes.size()));
    g.Real(40, t.Length);
    for (const TLTypeDash& d : t.Dashes) {
      g.Real(49, d.Length);
      if (!(d.Flags & 6)) continue;
      g.I16(74, d.Flags);
      g.I16(75, d.Shape);
      if (d.Style) g.Handle(340, d.Style);
      g.Real(46, d.Scale);
      g.Real(50, d.Rotation * kDeg);
      g.Real(44, d.XOffset);
      g.Real(45, d.YOffset);
      if (d.Flags & 2) g.Str(9, d.Text);
    }
  }
}

void TDwgDecoder::EmitVPorts(TGroups& g) {
  for (const auto& [h, v] : vports_) v.Emit(g, h);
}

void TDwgDecoder::EmitLayers(TGroups& g) {
  for (const auto& [h, l] : layers_) {
    RecordHead(g, "LAYER", h, l.Name, l.Flags);
    g.I16(62, l.Off ? -l.Color : l.Color);
    if (l.Rgb >= 0) g.I32(420, l.Rgb);
    if (!l.ColorName.empty()) g.Str(430, l.ColorName);
    const std::string lt = NameOf(ltypes_, l.LType);
    g.Str(6, lt.empty() ? "CONTINUOUS" : lt);
    if (!l.Plot) g.Byte(290, 0);
    g.I16(370, l.Weight);
  }
}

void TDwgDecoder::EmitStyles(TGroups& g) {
  for (const auto& [h, st] : styles_) {
    RecordHead(g, "STYLE", h, st.Name, st.Flags);
    g.Real(40, st.Height);
    g.Real(41, st.Width);
    g.Real(50, st.Oblique * kDeg);
    g.I16(71, st.Generation);
    g.Real(42, st.LastHeight);
    g.Str(3, st.Font);
    g.Str(4, st.BigFont);
    // The "ACAD" data: the TrueType face and its bold and italic bits
    // (bit 25 bold, bit 24 italic), as a DXF file gives them.
    bool started = false;
    for (const TEedItem& item : st.Eed) {
      auto app = appIds_.find(item.App);
      if (app == appIds_.end() || !SameName(app->second, "ACAD")) continue;
      if (!(item.Kind == 'S' && item.Code == 1000) && !(item.Kind == 'I' && item.Code == 1071)) continue;
      if (!started) g.Str(1001, "ACAD");
      started = true;
      if (item.Kind == 'S') g.Str(1000, item.Text);
      else g.I32(1071, int32_t(item.Int));
    }
  }
}

void TDwgDecoder::EmitDimStyles(TGroups& g) {
  for (const auto& [h, d] : dimStyles_) {
    RecordHead(g, "DIMSTYLE", h, d.Name, d.Flags, 105);
    g.buf += d.Body.buf;
    for (int i = 0; i < 3; ++i) {
      const std::string& name = d.ArrowNames[std::size_t(i)];
      if (name.empty()) continue;
      for (const auto& [rh, r] : records_)
        if (SameName(r.Name, name)) {
          g.Handle(342 + i, rh);
          break;
        }
    }
  }
}

void TDwgDecoder::EmitBlockRecords(TGroups& g) {
  for (const auto& [h, r] : records_) RecordHead(g, "BLOCK_RECORD", h, r.Name, 0);
}

void TDwgDecoder::EmitAppIds(TGroups& g) {
  for (const auto& [h, name] : appIds_)
    if (!name.empty()) RecordHead(g, "APPID", h, name, appIdFlags_[h]);
}

// The tables in the order they are written: kind -> the writer of its
// records.
void TDwgDecoder::EmitTables(TEmitted& out) {
  using D = TDwgDecoder;
  struct TKind {
    const char* Kind;
    void (TDwgDecoder::*Write)(TGroups& g);
  };
  static const TKind kTables[] = {
      {"LTYPE", &D::EmitLTypes},          {"VPORT", &D::EmitVPorts},   {"LAYER", &D::EmitLayers},
      {"STYLE", &D::EmitStyles},          {"DIMSTYLE", &D::EmitDimStyles},
      {"BLOCK_RECORD", &D::EmitBlockRecords}, {"APPID", &D::EmitAppIds},
  };
  for (const TKind& t : kTables) {
    out.g.Str(0, "TABLE");
    out.g.Str(2, t.Kind);
    (this->*t.Write)(out.g);
    out.g.Str(0, "ENDTAB");
  }
}

}  // namespace dwg
}  // namespace cadlib
