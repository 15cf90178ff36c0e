#include "cadlib/dwg/ci_dwg_dictionaries.h"

namespace cadlib {

void ReadDwgDictionaryNames(TdwgBits& b, const TDwgTextReader& text, TciDWGVersion v,
                            uint64_t handleBitsLeft, TDwgDictionary& d) {
  const int32_t n = b.BL();
  if (v == acR14) {
    b.RC();
  } else if (v >= acR2000) {
    const int cloning = b.BS();
    b.RC();
    if (cloning == 256) b.RC();
  }
  // Every entry has a handle of at least eight bits.
  if (n < 0 || uint64_t(n) * 8 > handleBitsLeft) throw EdwgError("Bad dictionary entry count");
  d.Names.reserve(std::size_t(n));
  for (int32_t i = 0; i < n; ++i) d.Names.push_back(text());
}

void ReadDwgDictionaryHandles(TdwgBits& h, uint64_t self, TDwgDictionary& d) {
  d.Entries.reserve(d.Names.size());
  for (std::size_t i = 0; i < d.Names.size(); ++i) {
    TdwgHandleRef r = h.H();
    r.Value = r.Absolute(self);
    d.Entries.push_back(r);
  }
}

int32_t ReadDwgSortTableHead(TdwgBits& b, uint64_t self, TciDWGVersion v, uint64_t handleBitsLeft,
                             TDwgSortTable& t) {
  const int32_t n = b.BL();
  if (n < 0 || uint64_t(n) * 8 > handleBitsLeft) throw EdwgError("Bad draw-order table count");
  if (v < acR2007) {
    if (uint64_t(n) * 8 > b.Remaining()) throw EdwgError("Bad draw-order table count");
    t.Sort.reserve(std::size_t(n));
    for (int32_t i = 0; i < n; ++i) t.Sort.push_back(b.H().Absolute(self));
  }
  return n;
}

void ReadDwgSortTableHandles(TdwgBits& b, TdwgBits& h, uint64_t self, TciDWGVersion v, int32_t count,
                             TDwgSortTable& t) {
  t.Block = h.H().Absolute(self);
  for (int32_t i = 0; i < count; ++i) {
    if (v >= acR2007) {
      if (h.Remaining() <= 4) break;
      t.Sort.push_back(b.H().Absolute(self));
    }
    t.Entities.push_back(h.H().Absolute(self));
  }
}

TciPlotSettingsData ReadDwgPlotSettings(TdwgBits& b, const TDwgTextReader& text, TciDWGVersion v) {
  TciPlotSettingsData d = cnstDefaultPlotSettingsData();
  d.PageSetupName = text();
  d.PrinterName = text();
  d.Flags = ConvertIntegerToPlotLayoutFlags(uint16_t(b.BS()));
  d.MarginLeft = b.BD();
  d.MarginBottom = b.BD();
  d.MarginRight = b.BD();
  d.MarginTop = b.BD();
  d.PaperSizeWH.X = b.BD();
  d.PaperSizeWH.Y = b.BD();
  d.PaperSize = text();
  d.PlotOrigin.X = b.BD();
  d.PlotOrigin.Y = b.BD();
  d.PaperUnits = TciPlotPaperUnits(uint8_t(b.BS()));
  d.Rotation = GetPlotRotation(b.BS());
  d.PlotType = TciPlotType(uint8_t(b.BS()));
  d.WindowMin.X = b.BD();
  d.WindowMin.Y = b.BD();
  d.WindowMax.X = b.BD();
  d.WindowMax.Y = b.BD();
  if (v <= acR2000) d.PlotViewName = text();
  d.RealWorldUnits = b.BD();
  d.DrawingUnits = b.BD();
  d.StyleSheet = text();
  d.StdScaleType = uint8_t(b.BS());
  d.StdScaleFactor = b.BD();
  d.PaperImageOrigin.X = b.BD();
  d.PaperImageOrigin.Y = b.BD();
  if (v >= acR2004) {
    d.ShadePlotMode = b.BS();
    d.ShadePlotResLevel = b.BS();
    d.ShadePlotCustomDPI = b.BS();
  }
  return d;
}

void EmitPlotSettingsGroups(TDxfGroups& g, const TciPlotSettingsData& d) {
  g.Str(100, "AcDbPlotSettings");
  g.Str(1, d.PageSetupName);
  g.Str(2, d.PrinterName);
  g.Str(4, d.PaperSize);
  g.Str(6, d.PlotViewName);
  g.Real(40, d.MarginLeft);
  g.Real(41, d.MarginBottom);
  g.Real(42, d.MarginRight);
  g.Real(43, d.MarginTop);
  g.Real(44, d.PaperSizeWH.X);
  g.Real(45, d.PaperSizeWH.Y);
  g.Real(46, d.PlotOrigin.X);
  g.Real(47, d.PlotOrigin.Y);
  g.Real(48, d.WindowMin.X);
  g.Real(49, d.WindowMin.Y);
  g.Real(140, d.WindowMax.X);
  g.Real(141, d.WindowMax.Y);
  g.Real(142, d.RealWorldUnits);
  g.Real(143, d.DrawingUnits);
  g.I16(70, ConvertPlotLayoutFlagsToInteger(d.Flags));
  g.I16(72, d.PaperUnits);
  g.I16(73, d.Rotation);
  g.I16(74, d.PlotType);
  g.Str(7, d.StyleSheet);
  g.I16(75, d.StdScaleType);
  g.I16(76, d.ShadePlotMode);
  g.I16(77, d.ShadePlotResLevel);
  g.I16(78, d.ShadePlotCustomDPI);
  g.Real(147, d.StdScaleFactor);
  g.Real(148, d.PaperImageOrigin.X);
  g.Real(149, d.PaperImageOrigin.Y);
}

namespace {

void EmitDictionary(TDxfGroups& g, uint64_t handle, const TDwgDictionary& d) {
  g.Str(0, "DICTIONARY");
  g.Handle(5, handle);
  g.Handle(330, d.Owner);
  g.Str(100, "AcDbDictionary");
  for (std::size_t i = 0; i < d.Names.size() && i < d.Entries.size(); ++i) {
    if (d.Entries[i].Value == 0) continue;  // an erased entry names nothing
    g.Str(3, d.Names[i]);
    g.Handle(d.Entries[i].Code == 3 ? 360 : 350, d.Entries[i].Value);
  }
}

}  // namespace

void EmitDwgDictionaries(TDxfGroups& g, const TDwgDictionaries& o) {
  if (o.Dictionaries.empty()) return;
  auto root = o.Dictionaries.begin();
  for (auto it = o.Dictionaries.begin(); it != o.Dictionaries.end(); ++it)
    if (it->second.Owner == 0) {
      root = it;
      break;
    }
  EmitDictionary(g, root->first, root->second);
  for (auto it = o.Dictionaries.begin(); it != o.Dictionaries.end(); ++it)
    if (it != root) EmitDictionary(g, it->first, it->second);
  for (const auto& [h, value] : o.Variables) {
    g.Str(0, "DICTIONARYVAR");
    g.Handle(5, h);
    g.Str(100, "DictionaryVariables");
    g.Str(1, value);
  }
  for (const auto& [h, t] : o.SortTables) {
    g.Str(0, "SORTENTSTABLE");
    g.Handle(5, h);
    g.Handle(330, t.Owner);
    g.Str(100, "AcDbSortentsTable");
    g.Handle(330, t.Block);
    for (std::size_t i = 0; i < t.Entities.size() && i < t.Sort.size(); ++i) {
      if (t.Entities[i] == 0) continue;  // an erased entity
      g.Handle(331, t.Entities[i]);
      g.Handle(5, t.Sort[i]);
    }
  }
  for (const auto& [h, v] : o.ImageVariables) {
    g.Str(0, v.Raster ? "RASTERVARIABLES" : "WIPEOUTVARIABLES");
    g.Handle(5, h);
    g.Handle(330, v.Owner);
    g.Str(100, v.Raster ? "AcDbRasterVariables" : "AcDbWipeoutVariables");
    g.I16(70, v.Frame);
    if (!v.Raster) continue;
    g.I16(71, v.Quality);
    g.I16(72, v.Units);
  }
  for (const auto& [h, d] : o.PlotSettings) {
    g.Str(0, "PLOTSETTINGS");
    g.Handle(5, h);
    EmitPlotSettingsGroups(g, d);
  }
}

}  // namespace cadlib
