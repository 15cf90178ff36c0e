// The DWG objects other than entities and table records: the table of
// readers by object code, layouts, dictionaries and their objects, image
// definitions, multiline styles; and their writing as the OBJECTS section.
#include "cadlib/dwg/ci_dwg_reader_internal.h"

namespace cadlib {
namespace dwg {

// Multiline styles: name, description, flags (the file keeps the pairs
// 1/2, 32/64 and 512/1024 the other way round from DXF), fill colour,
// angles and the elements.
void TDwgDecoder::ReadMLineStyle(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TMLineStyle st;
  ObjectCommon(o);
  st.Name = o.Text();
  st.Description = o.Text();
  const int f = b.BS();
  int flags = f & ~0x663;
  for (int bit : {0, 5, 9}) {
    if (f & (1 << bit)) flags |= 2 << bit;
    if (f & (2 << bit)) flags |= 1 << bit;
  }
  st.Flags = flags;
  st.Fill = ReadColor(o, &st.FillRgb);
  st.StartAngle = b.BD();
  st.EndAngle = b.BD();
  const int n = b.RC();
  for (int i = 0; i < n; ++i) {
    TMLineStyle::TElement el;
    el.Offset = b.BD();
    el.Color = ReadColor(o, &el.Rgb);
    el.LType = uint16_t(b.BS());
    st.Elements.push_back(el);
  }
  ObjectHandles(o);
  mlineStyles_[handle] = st;
}

// Image definitions: the file name and the size in pixels.
void TDwgDecoder::ReadImageDef(TObj& o, uint64_t handle) {
  ObjectCommon(o);
  TdwgBits& b = o.b;
  const int32_t version = b.BL();
  TImageDef d;
  auto it = classes_.find(version);
  if (version >= 500 && it != classes_.end() && it->second == "IMAGEDEF") {
    // Stored as code/value pairs, as the class's own number says, up to
    // a code 0.
    b.Skip(103);
    int code = -1;
    while (b.Remaining() > 0 && code != 0) {
      code = b.BS();
      switch (code) {
        case 1: d.File = o.Text(); break;
        case 10: {
          const TFPoint p = b.P3BD();
          d.Size = {p.X, p.Y, 0};
          break;
        }
        case 11: b.P3BD(); break;
        case 90: b.BL(); break;
        case 100: o.Text(); o.Text(); break;
        case 280: case 281: b.BS(); break;
        default: break;
      }
    }
  } else {
    d.Size = b.P2RD();
    d.File = o.Text();
  }
  imageDefs_[handle] = d;
}

// Layouts: the plot settings, then the layout's own data.
void TDwgDecoder::ReadLayout(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  try {
    TLayout l;
    l.Handle = handle;
    ObjectCommon(o);
    l.Plot = ReadDwgPlotSettings(b, [&o] { return o.Text(); }, ver_);
    l.Name = o.Text();
    b.BS();  // flags
    l.TabOrder = b.BS();
    // The UCS, limits, insertion base, elevation, orthographic view and
    // extents come before the number of the layout's viewports (2004 on);
    // a layout whose data end early keeps no list.
    int32_t viewports = 0;
    try {
      b.P3BD();
      b.P2RD();
      b.P2RD();
      for (int i = 0; i < 3; ++i) b.P3BD();
      b.BD();
      b.BS();
      b.P3BD();
      b.P3BD();
      if (R2004()) viewports = b.BS();
    } catch (const EdwgError&) {
      viewports = 0;
    }
    ObjectHandles(o);
    if (R2004()) o.h.H();  // plot view
    if (R2007()) o.h.H();  // visual style
    l.Record = o.h.H().Absolute(handle);
    try {
      l.ActiveViewport = o.h.H().Absolute(handle);
      o.h.H();  // base UCS
      o.h.H();  // named UCS
      if (viewports > 0 && uint64_t(viewports) * 8 <= o.h.Remaining())
        for (int32_t i = 0; i < viewports; ++i) l.Viewports.push_back(o.h.H().Absolute(handle));
    } catch (const EdwgError&) {
      l.Viewports.clear();
    }
    layouts_.push_back(l);
  } catch (const EdwgError&) {
    // A layout that does not read keeps the name the model gives it.
  }
}

void TDwgDecoder::ReadDictionary(TObj& o, uint64_t handle) {
  TDwgDictionary d;
  ObjectCommon(o);
  ReadDwgDictionaryNames(o.b, [&o] { return o.Text(); }, ver_, o.h.Remaining(), d);
  ObjectHandles(o);
  d.Owner = o.owner;
  ReadDwgDictionaryHandles(o.h, handle, d);
  dictionaries_.Dictionaries[handle] = std::move(d);
}

void TDwgDecoder::ReadDictionaryVar(TObj& o, uint64_t handle) {
  ObjectCommon(o);
  o.b.RC();  // schema
  dictionaries_.Variables[handle] = o.Text();
}

// Draw-order tables.
void TDwgDecoder::ReadSortTable(TObj& o, uint64_t handle) {
  TDwgSortTable t;
  ObjectCommon(o);
  const int32_t n = ReadDwgSortTableHead(o.b, handle, ver_, o.h.Remaining(), t);
  ObjectHandles(o);
  t.Owner = o.owner;
  ReadDwgSortTableHandles(o.b, o.h, handle, ver_, n, t);
  dictionaries_.SortTables[handle] = std::move(t);
}

// Fields: one that does not read is left out.
void TDwgDecoder::ReadField(TObj& o, uint64_t handle) {
  try {
    TDwgField f;
    ObjectCommon(o);
    ReadDwgField(o.b, [&o] { return o.Text(); }, ver_, o.h.Remaining(), f);
    ObjectHandles(o);
    f.Owner = o.owner;
    ReadDwgFieldHandles(o.h, handle, f);
    fields_[handle] = std::move(f);
  } catch (const EdwgError&) {
  }
}

// Table styles: one that does not read is left out. 2010 and later files
// keep the cell styles in another layout, which is not read: the style
// keeps the defaults.
void TDwgDecoder::ReadTableStyle(TObj& o, uint64_t handle) {
  try {
    TDwgTableStyle st;
    ObjectCommon(o);
    if (!R2010()) ReadDwgTableStyle(o.b, [&o] { return o.Text(); }, ver_, st);
    ObjectHandles(o);
    st.Owner = o.owner;
    if (!R2010()) ReadDwgTableStyleHandles(o.h, handle, st);
    tableStyles_[handle] = std::move(st);
  } catch (const EdwgError&) {
  }
}

void TDwgDecoder::ReadFieldList(TObj& o, uint64_t handle) {
  ObjectCommon(o);
  const int32_t n = ReadDwgFieldListCount(o.b, o.h.Remaining());
  ObjectHandles(o);
  auto& list = fieldLists_[handle];
  list.first = o.owner;
  for (int32_t i = 0; i < n; ++i) list.second.push_back(o.h.H().Absolute(handle));
}

// Image frame, quality and units.
void TDwgDecoder::ReadRasterVariables(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TDwgImageVariables v;
  v.Raster = true;
  ObjectCommon(o);
  b.BL();  // class version
  v.Frame = b.BS() == 1 ? 1 : 0;
  v.Quality = b.BS() == 1 ? 1 : 0;
  v.Units = b.BS();
  ObjectHandles(o);
  v.Owner = o.owner;
  dictionaries_.ImageVariables[handle] = v;
}

// A colour-book colour.
void TDwgDecoder::ReadDbColor(TObj& o, uint64_t handle) {
  TDbColor c;
  ObjectCommon(o);
  c.Color = ReadColor(o, &c.Rgb, &c.Name);
  ObjectHandles(o);
  c.Owner = o.owner;
  dbColors_[handle] = c;
}

// Whether wipeout frames show.
void TDwgDecoder::ReadWipeoutVariables(TObj& o, uint64_t handle) {
  TDwgImageVariables v;
  ObjectCommon(o);
  v.Frame = o.b.BL() != 0 ? 1 : 0;
  ObjectHandles(o);
  v.Owner = o.owner;
  dictionaries_.ImageVariables[handle] = v;
}

// The clip of a block reference: its boundary, the distances of its front
// and back clips (not kept), the two matrices.
void TDwgDecoder::ReadSpatialFilter(TObj& o, uint64_t handle) {
  TDwgSpatialFilter f;
  ObjectCommon(o);
  TdwgBits& b = o.b;
  const int n = uint16_t(b.BS());
  if (uint64_t(n) * 128 > b.Remaining()) throw EdwgError("Bad clip boundary count");
  f.Points.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) f.Points.push_back(b.P2RD());
  b.P3BD();  // the boundary's normal
  b.P3BD();  // its origin
  b.BS();    // whether the boundary shows
  if (b.BS()) b.BD();  // front clip
  if (b.BS()) b.BD();  // back clip
  for (double& v : f.Reals) v = b.BD();
  ObjectHandles(o);
  f.Owner = o.owner;
  spatialFilters_[handle] = std::move(f);
}

void TDwgDecoder::ReadPlotSettings(TObj& o, uint64_t handle) {
  ObjectCommon(o);
  dictionaries_.PlotSettings[handle] = ReadDwgPlotSettings(o.b, [&o] { return o.Text(); }, ver_);
}

// The objects other than entities this reader keeps (table records,
// layouts, dictionaries and their objects): object code -> its reader.
// Each reader reads the object's own data behind the extended data.
TDwgDecoder::TObjectReader TDwgDecoder::ObjectReader(int code) {
  using D = TDwgDecoder;
  struct TKind {
    int Code;
    TObjectReader Read;
  };
  static const TKind kKinds[] = {
      {42, &D::ReadDictionary},
      {49, &D::ReadBlockRecord},
      {51, &D::ReadLayer},
      {53, &D::ReadTextStyle},
      {55, &D::ReadImageDef},
      {57, &D::ReadLType},
      {65, &D::ReadVPort},
      {67, &D::ReadAppId},
      {69, &D::ReadDimStyle},
      {73, &D::ReadMLineStyle},
      {82, &D::ReadLayout},
      {kDictionaryVarCode, &D::ReadDictionaryVar},
      {kPlotSettingsCode, &D::ReadPlotSettings},
      {kSortEntsCode, &D::ReadSortTable},
      {kFieldCode, &D::ReadField},
      {kFieldListCode, &D::ReadFieldList},
      {kTableStyleCode, &D::ReadTableStyle},
      {kRasterVariablesCode, &D::ReadRasterVariables},
      {kWipeoutVariablesCode, &D::ReadWipeoutVariables},
      {kDbColorCode, &D::ReadDbColor},
      {kSpatialFilterCode, &D::ReadSpatialFilter},
  };
  for (const TKind& k : kKinds)
    if (k.Code == code) return k.Read;
  return nullptr;
}

void TDwgDecoder::EmitDictionaries(TGroups& g) {
  EmitDwgDictionaries(g, dictionaries_);
  for (const auto& [h, f] : spatialFilters_) {
    g.Str(0, "SPATIAL_FILTER");
    g.Handle(5, h);
    g.Handle(330, f.Owner);
    g.Str(100, "AcDbFilter");
    g.Str(100, "AcDbSpatialFilter");
    g.I16(70, int(f.Points.size()));
    for (const TFPoint& p : f.Points) g.Point2(10, p);
    for (double v : f.Reals) g.Real(40, v);
  }
}

void TDwgDecoder::EmitDbColors(TGroups& g) {
  for (const auto& [h, c] : dbColors_) {
    g.Str(0, "DBCOLOR");
    g.Handle(5, h);
    g.Handle(330, c.Owner);
    g.Str(100, "AcDbColor");
    g.I16(62, c.Color);
    if (c.Rgb >= 0) g.I32(420, c.Rgb);
    if (!c.Name.empty()) g.Str(430, c.Name);
  }
}

void TDwgDecoder::EmitFieldLists(TGroups& g) {
  for (const auto& [h, l] : fieldLists_) EmitDwgFieldList(g, h, l.first, l.second);
}

void TDwgDecoder::EmitFields(TGroups& g) {
  for (const auto& [h, f] : fields_) EmitDwgField(g, h, f);
}

void TDwgDecoder::EmitTableStyles(TGroups& g) {
  for (const auto& [h, st] : tableStyles_)
    EmitDwgTableStyle(g, h, st, [this](uint64_t sh) { return NameOf(styles_, sh); });
}

void TDwgDecoder::EmitImageDefs(TGroups& g) {
  for (const auto& [h, d] : imageDefs_) {
    g.Str(0, "IMAGEDEF");
    g.Handle(5, h);
    g.I32(90, 0);
    g.Str(1, d.File);
    g.Point2(10, d.Size);
  }
}

void TDwgDecoder::EmitMLineStyles(TGroups& g) {
  // Multiline styles name their elements' line types by their place in the
  // line-type table: CONTINUOUS first, then the others by handle (BYBLOCK
  // and BYLAYER have codes of their own).
  std::vector<std::string> ltypeOrder = {"CONTINUOUS"};
  for (const auto& [h, t] : ltypes_)
    if (!SameName(t.Name, "CONTINUOUS") && !SameName(t.Name, "BYLAYER") && !SameName(t.Name, "BYBLOCK"))
      ltypeOrder.push_back(t.Name);
  for (const auto& [h, st] : mlineStyles_) {
    g.Str(0, "MLINESTYLE");
    g.Handle(5, h);
    g.Str(2, st.Name);
    g.I16(70, st.Flags);
    g.Str(3, st.Description);
    g.I16(62, st.Fill);
    if (st.FillRgb >= 0) g.I32(420, st.FillRgb);
    g.Real(51, st.StartAngle * kDeg);
    g.Real(52, st.EndAngle * kDeg);
    g.I16(71, int(st.Elements.size()));
    for (const auto& el : st.Elements) {
      g.Real(49, el.Offset);
      g.I16(62, el.Color);
      if (el.Rgb >= 0) g.I32(420, el.Rgb);
      if (el.LType == 32767) g.Str(6, "BYLAYER");
      else if (el.LType == 32766) g.Str(6, "BYBLOCK");
      else if (std::size_t(el.LType) < ltypeOrder.size()) g.Str(6, ltypeOrder[std::size_t(el.LType)]);
      else g.Str(6, "BYLAYER");
    }
  }
}

void TDwgDecoder::EmitLayouts(TGroups& g) {
  for (const TLayout& l : layouts_) {
    g.Str(0, "LAYOUT");
    g.Handle(5, l.Handle);
    EmitPlotSettingsGroups(g, l.Plot);
    g.Str(100, "AcDbLayout");
    g.Str(1, l.Name);
    g.I16(71, l.TabOrder);
    g.Handle(330, l.Record);
    if (l.ActiveViewport != 0) g.Handle(331, l.ActiveViewport);
    // The order of the layout's viewports, which DXF has no group for:
    // 332, read only from a DWG file's groups.
    for (uint64_t h : l.Viewports) g.Handle(332, h);
  }
}

// The objects in the order they are written, each kind by its writer.
void TDwgDecoder::EmitObjects(TEmitted& out) {
  using D = TDwgDecoder;
  static void (TDwgDecoder::*const kKinds[])(TGroups& g) = {
      &D::EmitDictionaries, &D::EmitDbColors,    &D::EmitFieldLists,   &D::EmitFields,
      &D::EmitTableStyles,  &D::EmitImageDefs,   &D::EmitMLineStyles,  &D::EmitLayouts,
  };
  for (const auto write : kKinds) (this->*write)(out.g);
}

}  // namespace dwg
}  // namespace cadlib
