#include "files/cadpanel/panel_import.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "files/cad_import.h"
#include "files/cadpanel/cad_panel.h"
#include "files/import_layers.h"
#include "platform/paths.h"

namespace qz {
namespace {

// The drawing refuses lines shorter than this (TMDIChild::AddLine).
constexpr double kMinLineLength = 0.001;

/// The box of lines.
struct LinesBox {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  void Add(double ax, double ay, double bx, double by) {
    x0 = std::min({x0, ax, bx}), y0 = std::min({y0, ay, by});
    x1 = std::max({x1, ax, bx}), y1 = std::max({y1, ay, by});
  }
};

double Origin(double v) {
  const double a = std::fabs(v);
  return (a < 0.00005 || a > 1e9 || std::isnan(v)) ? 0.0 : v;
}

}  // namespace

PanelImportResult ImportPanelEntities(TMDIChild& doc, const TCADPanel& panel, const std::string& path,
                                      bool useLayers, const PanelImportSettings& settings) {
  tgPage& page = BeginImport(doc, path, useLayers);
  const double ox = Origin(panel.ExtMinX), oy = Origin(panel.ExtMinY);
  // The file's coordinates, moved to the origin and made real units.
  const TCADPanel::Sheet& sheet = panel.FileSheet;
  const double units = sheet.Units;
  auto X = [&](double x) { return (x - ox) * units; };
  auto Y = [&](double y) { return (y - oy) * units; };
  if (sheet.Paper >= 0 && sheet.Paper <= 4) {
    page.Paper = static_cast<std::uint8_t>(sheet.Paper);
    page.Orientation = static_cast<std::uint8_t>(sheet.Orientation != 0 ? 1 : 0);
    page.FrameX = X(sheet.X);
    page.FrameY = Y(sheet.Y);
  }
  if (sheet.Paper >= 0 || sheet.Scale != 1.0) {
    // New dimensions measure as the file's own, and are sized for its sheet.
    page.DrawScale = 1.0 / sheet.Scale;
    page.DimScale = sheet.Scale;
  }
  ImportLayers layers(doc);
  const std::int32_t keepLayer = doc.CurrentLayer;

  // Entities mostly come in runs on one layer: the page's layer is looked
  // up only when the panel's layer changes.
  std::int32_t lastLayer = -1;
  std::vector<double> shortLines;  // lengths of the lines the drawing refuses as too short
  LinesBox lines;                  // of every line, refused ones too
  for (const auto& r : panel.RefusedLines) {
    lines.Add(r[0], r[1], r[2], r[3]);
    shortLines.push_back(std::hypot(r[2] - r[0], r[3] - r[1]));
  }
  const std::int32_t count = panel.GetEntityCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const TDrawBase& at = panel.Entity(i);
    int pen = at.Color - 1;
    if ((settings.BlackConvert && pen == 0) || (settings.WhiteConvert && pen == 7) || pen < 0 ||
        pen > 15)
      pen = settings.AutoPenLine;
    if (!useLayers) {
      doc.CurrentLayer = keepLayer;
    } else if (at.Layer != lastLayer) {
      lastLayer = at.Layer;
      std::string name = panel.GetLayerName(at.Layer);
      const bool hidden = panel.LayerHidden(name);
      if (name.empty()) name = "NULL";
      const std::size_t before = page.Layers.size();
      layers.Use(name);
      // A layer the drawing keeps turned off or frozen comes in hidden.
      if (hidden && page.Layers.size() > before) page.Layers[static_cast<std::size_t>(doc.CurrentLayer)].Shown = 0;
    }
    const int lt = at.LineType;
    switch (at.Kind) {
      case PK_POINT: {
        double x, y;
        panel.GetPoint(i, x, y);
        doc.AddPoint(pen, X(x), Y(y), 0);
        break;
      }
      case PK_LINE: {
        double x1, y1, x2, y2;
        panel.GetLine(i, x1, y1, x2, y2);
        lines.Add(x1, y1, x2, y2);
        if (doc.AddLine(pen, lt, 1, X(x1), Y(y1), X(x2), Y(y2), 0) < 0) {
          const double length = PointDistance(X(x1), Y(y1), X(x2), Y(y2));
          if (length > 0 && length < kMinLineLength) shortLines.push_back(length);
        }
        break;
      }
      case PK_CIRCLE: {
        double cx, cy, r;
        panel.GetCircle(i, cx, cy, r);
        doc.AddCircle(pen, lt, 1, X(cx), Y(cy), r * units, 0);
        break;
      }
      case PK_ARC: {
        double cx, cy, r, s, e;
        panel.GetArc(i, cx, cy, r, s, e);
        doc.AddArc(pen, lt, 1, X(cx), Y(cy), r * units, s, e, 0);
        break;
      }
      case PK_ELLIPSE: {
        double cx, cy, rot, a, b, s, e;
        panel.GetEllipse(i, cx, cy, rot, a, b, s, e);
        doc.AddEllipse(pen, lt, 1, X(cx), Y(cy), rot, 2 * a * units, 2 * b * units, s, e, 0);
        break;
      }
      case PK_SOLID: {
        TDPoint c[4];
        panel.GetSolid(i, c);
        std::vector<std::pair<double, double>> corners;
        for (int k = 0; k < 4; ++k) {
          const TDPoint& p = c[k];
          const TDPoint& q = c[(k + 1) % 4];
          doc.AddLine(pen, lt, 1, X(p.X), Y(p.Y), X(q.X), Y(q.Y), 0);
          corners.push_back({X(p.X), Y(p.Y)});
        }
        // Filled, as the CAD library's import brings it.
        if (const tgP2Array fill = SolidFillLines(corners); !fill.empty()) doc.AddHatch(pen, 0, 1, fill, 0);
        break;
      }
      case PK_LINEAR_DIM: {
        TDPoint p1, p2, p3;
        double angle;
        int t1, t2;
        std::string text;
        panel.GetLinearDim(i, p1, p2, p3, angle, t1, t2, text);
        DimGeometry g;
        const double v[] = {X(p1.X), Y(p1.Y), X(p2.X), Y(p2.Y), X(p3.X), Y(p3.Y),
                            angle};
        for (int k = 0; k < 7; ++k) g.Values[k] = v[k];
        g.Flags[0] = 0;  // slant of the extension lines
        g.Flags[1] = static_cast<std::uint8_t>(t1);
        g.Flags[2] = static_cast<std::uint8_t>(t2);
        g.Flags[3] = 0;  // both extension lines shown
        g.Flags[4] = 0;
        g.Flags[5] = 0;  // upright text
        doc.AddLinearDim(pen, at.Width, g, text, "", "", 0);
        break;
      }
      case PK_DIAMETER_DIM: {
        TDPoint p1, p2;
        double r;
        int t1, t2;
        std::string text;
        panel.GetDiameterDim(i, p1, p2, r, t1, t2, text);
        DimGeometry g;
        const double v[] = {X(p1.X), Y(p1.Y), X(p2.X), Y(p2.Y), r * units};
        for (int k = 0; k < 5; ++k) g.Values[k] = v[k];
        g.Flags[0] = static_cast<std::uint8_t>(t1);
        g.Flags[1] = static_cast<std::uint8_t>(t2);
        g.Flags[2] = 0;
        doc.AddDiameterDim(pen, at.Width, g, text, "", "", 0);
        break;
      }
      case PK_RADIUS_DIM: {
        TDPoint p1, p2;
        double r, offset;
        int t;
        std::string text;
        panel.GetRadiusDim(i, p1, p2, r, offset, t, text);
        DimGeometry g;
        const double v[] = {X(p1.X), Y(p1.Y), X(p2.X), Y(p2.Y), r * units, 0.0};
        for (int k = 0; k < 6; ++k) g.Values[k] = v[k];
        g.Flags[0] = static_cast<std::uint8_t>(t);
        g.Flags[1] = 0;  // not inside
        g.Flags[2] = 0;
        doc.AddRadiusDim(pen, at.Width, g, text, "", "", 0);
        break;
      }
      case PK_TEXT: {
        double x, y, a, h;
        std::string text;
        panel.GetText(i, x, y, a, h, text);
        doc.AddText(pen, X(x), Y(y), a, h, text, settings.FontName, panel.TextSlanted(i) ? 1 : 0, 0);
        break;
      }
      default: break;
    }
  }

  // Circles, arcs and ellipses too small for the panel: those the
  // drawing's own size makes meaningful come in, the others are told.
  std::vector<PanelNotRead> smallCurves;
  if (!panel.RefusedCurves.empty()) {
    LinesBox box = lines;
    for (std::int32_t k = 0; k < panel.PointCount(); ++k) box.Add(panel.PointAt(k).X, panel.PointAt(k).Y, panel.PointAt(k).X, panel.PointAt(k).Y);
    for (std::int32_t k = 0; k < panel.PointListCount(); ++k)
      for (const TDPoint& q : panel.PointList(k)) box.Add(q.X, q.Y, q.X, q.Y);
    for (const TCADPanel::RefusedCurve& c : panel.RefusedCurves)
      box.Add(c.Cx - c.A, c.Cy - c.A, c.Cx + c.A, c.Cy + c.A);
    const double size = std::max(box.x1 - box.x0, box.y1 - box.y0);
    for (const TCADPanel::RefusedCurve& c : panel.RefusedCurves) {
      if (!(2 * std::max(c.A, c.B) >= size / 10000)) {
        auto it = std::find_if(smallCurves.begin(), smallCurves.end(),
                               [&](const PanelNotRead& n) { return n.Kind == c.Kind; });
        if (it == smallCurves.end()) smallCurves.push_back({c.Kind, 1});
        else ++it->Count;
        continue;
      }
      int pen = c.Color - 1;
      if ((settings.BlackConvert && pen == 0) || (settings.WhiteConvert && pen == 7) || pen < 0 || pen > 15)
        pen = settings.AutoPenLine;
      if (!useLayers) {
        doc.CurrentLayer = keepLayer;
      } else {
        const bool hidden = panel.LayerHidden(c.Layer);
        const std::size_t before = page.Layers.size();
        layers.Use(c.Layer.empty() ? std::string("NULL") : c.Layer);
        if (hidden && page.Layers.size() > before) page.Layers[static_cast<std::size_t>(doc.CurrentLayer)].Shown = 0;
      }
      if (c.Kind == "CIRCLE") doc.AddCircle(pen, c.LineType, 1, X(c.Cx), Y(c.Cy), c.A * units, 0);
      else if (c.Kind == "ARC") doc.AddArc(pen, c.LineType, 1, X(c.Cx), Y(c.Cy), c.A * units, c.Start, c.End, 0);
      else
        doc.AddEllipse(pen, c.LineType, 1, X(c.Cx), Y(c.Cy), c.Rotation, 2 * c.A * units, 2 * c.B * units, c.Start,
                       c.End, 0);
    }
  }

  EndImport(doc, useLayers, settings);
  PanelImportResult result{panel.NotRead};
  if (const long told = MeaningfulShortLines(shortLines, lines.x0, lines.y0, lines.x1, lines.y1); told > 0)
    result.NotRead.push_back({ShortLinesKind(), told});
  result.NotRead.insert(result.NotRead.end(), smallCurves.begin(), smallCurves.end());
  return result;
}

}  // namespace qz
