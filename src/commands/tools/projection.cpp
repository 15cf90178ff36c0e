#include "commands/tools/projection.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "appstate/settings_state.h"
#include "commands/tools/tool_numbers.h"
#include "document/mdi_child.h"
#include "files/cadpanel/cad_panel.h"

namespace qz {

namespace {

constexpr double kPi = std::numbers::pi;
double Rad(double degrees) { return degrees * kPi / 180.0; }

struct P3 {
  double x, y, z;
};

// The panel side: projected points and lines on "Layer0".
class Out {
 public:
  Out(TCADPanel& panel, const ProjectionView& view) : panel_(panel), view_(view) {}
  void Point(const P3& p, int colour) {
    double x, y;
    ProjectPoint(view_, p.x, p.y, p.z, x, y);
    panel_.AddPoint(colour, "Layer0", x, y);
  }
  void Line(const P3& a, const P3& b, int colour = 0) {
    double x1, y1, x2, y2;
    ProjectPoint(view_, a.x, a.y, a.z, x1, y1);
    ProjectPoint(view_, b.x, b.y, b.z, x2, y2);
    panel_.AddLine(0, 1, x1, y1, x2, y2, colour, "Layer0");
  }

 private:
  TCADPanel& panel_;
  const ProjectionView& view_;
};

struct Flat {
  double u, v;
};

// Circle point at an angle in degrees; arc point at an angle in radians.
Flat CirclePoint(const tgDrawBase& e, double degrees) {
  return {e.Arc.Cx + e.Arc.R * std::cos(Rad(degrees)), e.Arc.Cy + e.Arc.R * std::sin(Rad(degrees))};
}
Flat ArcPoint(const tgDrawBase& e, double radians) {
  return {e.Arc.Cx + e.Arc.R * std::cos(radians), e.Arc.Cy + e.Arc.R * std::sin(radians)};
}

// The chords of a circle (degrees) or an arc (radians), as point lists.
std::vector<Flat> CirclePolygon(const tgDrawBase& e, int d) {
  std::vector<Flat> pts{CirclePoint(e, 0)};
  for (int k = 1; k * d <= 360; ++k) pts.push_back(CirclePoint(e, k * d));
  return pts;
}
std::vector<Flat> ArcPolyline(const tgDrawBase& e, int d) {
  const double a = e.Arc.StartAngle, b = e.Arc.EndAngle, delta = Rad(d);
  std::vector<Flat> pts{ArcPoint(e, a)};
  for (int k = 1; a + k * delta < b; ++k) pts.push_back(ArcPoint(e, a + k * delta));
  pts.push_back(ArcPoint(e, b));
  return pts;
}

void Extrude(Out& out, const tgDrawBase& e, const LayerPlacement& pl, const ProjectionView& view) {
  const double h = pl.P1, t = pl.P2;
  auto M = [&](double u, double v, double w) -> P3 {
    switch (pl.Keyword) {
      case LayerPlacement::XZ: return {u, w, v};
      case LayerPlacement::YZ: return {w, u, v};
      default: return {u, v, w};
    }
  };
  auto sweep = [&](double u, double v) { out.Line(M(u, v, h), M(u, v, h + t)); };
  auto polyline = [&](const std::vector<Flat>& pts, double w, bool sweeps, bool lastSweeps) {
    for (std::size_t i = 1; i < pts.size(); ++i) {
      out.Line(M(pts[i - 1].u, pts[i - 1].v, w), M(pts[i].u, pts[i].v, w));
      if (sweeps && (lastSweeps || i + 1 < pts.size())) sweep(pts[i].u, pts[i].v);
    }
  };
  switch (e.Kind) {
    case EK_POINT:
      out.Point(M(e.Point.X, e.Point.Y, h), 0);
      if (t != 0) out.Point(M(e.Point.X, e.Point.Y, h + t), 0);
      break;
    case EK_LINE:
      out.Line(M(e.Line.X1, e.Line.Y1, h), M(e.Line.X2, e.Line.Y2, h));
      if (t != 0) {
        out.Line(M(e.Line.X1, e.Line.Y1, h + t), M(e.Line.X2, e.Line.Y2, h + t));
        if (view.SweepLines) {
          sweep(e.Line.X1, e.Line.Y1);
          sweep(e.Line.X2, e.Line.Y2);
        }
      }
      break;
    case EK_CIRCLE: {
      const std::vector<Flat> pts = CirclePolygon(e, view.DivisionDegrees);
      polyline(pts, h, false, false);
      if (t != 0) {
        polyline(pts, h + t, view.ArcSweepLines, true);
        if (view.SweepLines)
          for (int q = 0; q < 4; ++q) {
            const Flat p = {e.Arc.Cx + (q == 0 ? e.Arc.R : q == 2 ? -e.Arc.R : 0),
                            e.Arc.Cy + (q == 1 ? e.Arc.R : q == 3 ? -e.Arc.R : 0)};
            sweep(p.u, p.v);
          }
      }
      break;
    }
    case EK_ARC: {
      const std::vector<Flat> pts = ArcPolyline(e, view.DivisionDegrees);
      polyline(pts, h, false, false);
      if (t != 0) {
        polyline(pts, h + t, view.ArcSweepLines, false);
        if (view.SweepLines) {
          sweep(pts.front().u, pts.front().v);
          sweep(pts.back().u, pts.back().v);
        }
      }
      break;
    }
    default:
      break;
  }
}

void Revolve(Out& out, const tgDrawBase& e, const LayerPlacement& pl, const ProjectionView& view) {
  const double A = pl.P1, W = pl.P2, s = pl.P3;
  const int d = view.DivisionDegrees;
  // R_a in radians.
  auto R = [&](double u, double v, double a) -> P3 {
    const double c = std::cos(a), sn = std::sin(a);
    switch (pl.Keyword) {
      case LayerPlacement::XR: return {u, v * c, v * sn};
      case LayerPlacement::YR: return {v * c, u, v * sn};
      default: return {u * c, u * sn, v};
    }
  };
  auto polyline = [&](const std::vector<Flat>& pts, double a) {
    for (std::size_t i = 1; i < pts.size(); ++i)
      out.Line(R(pts[i - 1].u, pts[i - 1].v, a), R(pts[i].u, pts[i].v, a));
  };
  if (e.Kind == EK_ARC) {
    const std::vector<Flat> pts = ArcPolyline(e, d);
    const double end = Rad(A + W), step = Rad(s);
    for (double a = Rad(A); a <= end; a += step) {
      polyline(pts, a);
      if (view.SweepLines && std::fabs(end - a) > 0.1) {
        out.Line(R(pts.front().u, pts.front().v, a), R(pts.front().u, pts.front().v, a + step));
        out.Line(R(pts.back().u, pts.back().v, a), R(pts.back().u, pts.back().v, a + step));
      }
    }
    return;
  }
  bool first = true;
  double prev = 0;
  for (double a = A; a <= A + W; a += s) {
    const double r = Rad(a);
    switch (e.Kind) {
      case EK_POINT:
        out.Point(R(e.Point.X, e.Point.Y, r), 0);
        break;
      case EK_LINE: {
        out.Line(R(e.Line.X1, e.Line.Y1, r), R(e.Line.X2, e.Line.Y2, r));
        if (view.SweepLines) {
          const double p = first ? r : Rad(prev);
          out.Line(R(e.Line.X1, e.Line.Y1, p), R(e.Line.X1, e.Line.Y1, r));
          out.Line(R(e.Line.X2, e.Line.Y2, p), R(e.Line.X2, e.Line.Y2, r));
        }
        break;
      }
      case EK_CIRCLE: {
        polyline(CirclePolygon(e, d), r);
        if (view.SweepLines && a < A + W)
          for (int q = 0; q < 4; ++q) {
            const Flat p = {e.Arc.Cx + (q == 0 ? e.Arc.R : q == 2 ? -e.Arc.R : 0),
                            e.Arc.Cy + (q == 1 ? e.Arc.R : q == 3 ? -e.Arc.R : 0)};
            out.Line(R(p.u, p.v, r), R(p.u, p.v, Rad(a + d)));
          }
        break;
      }
      default:
        break;
    }
    first = false;
    prev = a;
  }
}

// Whether the revolution's loops (the angle in degrees for points, lines
// and circles, in radians for arcs, each step added to it) stop within as
// many copies as the panel holds entities. A sweep over the step's count,
// or a step too small to move the angle at all, would copy without end.
bool CopiesFitThePanel(double A, double W, double s) {
  constexpr double kMostCopies = static_cast<double>(TCADPanel::kMaxSlots);
  if (!(W > 0)) return true;  // no copy at all (a sweep backwards)
  if (W / s > kMostCopies) return false;
  auto fits = [&](double from, double to, double step) {
    double copies = 0;
    for (double a = from; a <= to; a += step)
      if (++copies > kMostCopies) return false;
    return true;
  };
  return fits(A, A + W, s) && fits(Rad(A), Rad(A + W), Rad(s));
}

}  // namespace

std::vector<std::string> CommaFields(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  auto blank = [&](std::size_t k) { return k < text.size() && static_cast<unsigned char>(text[k]) <= ' '; };
  while (blank(i)) ++i;
  while (i < text.size()) {
    std::string field;
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      while (i < text.size() && !blank(i) && text[i] != ',') field += text[i++];
    }
    fields.push_back(field);
    while (blank(i)) ++i;
    if (i < text.size() && text[i] == ',') {
      if (i + 1 == text.size()) fields.emplace_back();
      ++i;
      while (blank(i)) ++i;
    }
  }
  return fields;
}

bool ReadLayerPlacement(std::string_view name, LayerPlacement& out, std::string* badField) {
  out = LayerPlacement{};
  const std::vector<std::string> f = CommaFields(name);
  if (f.size() < 2) return true;
  LayerPlacement p;
  auto number = [&](std::size_t k, double& v) {
    if (ParseDecimalText(f[k], v)) return true;
    if (badField) *badField = f[k];
    return false;
  };
  if (!number(1, p.P1)) return false;
  if (f.size() > 2 && !number(2, p.P2)) return false;
  if (f.size() == 4 && !number(3, p.P3)) return false;
  static const std::pair<const char*, LayerPlacement::Kind> keys[] = {
      {"XY", LayerPlacement::XY}, {"XZ", LayerPlacement::XZ}, {"YZ", LayerPlacement::YZ},
      {"ZR", LayerPlacement::ZR}, {"XR", LayerPlacement::XR}, {"YR", LayerPlacement::YR}};
  for (const auto& [key, kind] : keys)
    if (f[0] == key) {
      p.Keyword = kind;
      out = p;
    }
  return true;
}

void ProjectPoint(const ProjectionView& view, double x, double y, double z, double& px, double& py) {
  double a = view.AngleX;
  double y1 = y * std::cos(a) - z * std::sin(a), z1 = y * std::sin(a) + z * std::cos(a);
  a = view.AngleY;
  double x2 = x * std::cos(a) + z1 * std::sin(a), z2 = -x * std::sin(a) + z1 * std::cos(a);
  a = view.AngleZ;
  const double x3 = x2 * std::cos(a) - y1 * std::sin(a), y3 = x2 * std::sin(a) + y1 * std::cos(a);
  constexpr double D = 1e10;
  px = x3 * D / (D - z2);
  py = y3 * D / (D - z2);
}

ProjectionResult ConvertPage(TCADPanel& panel, const TMDIChild& doc, const ProjectionView& view) {
  panel.ClearEntities();
  Out out(panel, view);
  out.Line({-100, 0, 0}, {100, 0, 0}, 4);
  out.Line({0, -100, 0}, {0, 100, 0}, 3);
  out.Line({0, 0, -100}, {0, 0, 100}, 2);
  ProjectionResult result;
  if (doc.CurrentPage < 0 || doc.CurrentPage >= static_cast<int>(doc.Pages.size())) return result;
  const tgPage& page = doc.Pages[static_cast<std::size_t>(doc.CurrentPage)];
  for (std::size_t layer = 0; layer < page.Layers.size(); ++layer) {
    LayerPlacement pl;
    if (!ReadLayerPlacement(page.Layers[layer].Name, pl, &result.BadField)) {
      result.Status = ProjectionResult::NotANumber;
      return result;
    }
    if (pl.Keyword == LayerPlacement::None) continue;
    const bool revolution = pl.Keyword >= LayerPlacement::ZR;
    // A step that turns away from the sweep's end (ZR,0,90,-10) would
    // never reach it: refused like the other parameters out of range.
    // A sweep backwards makes no copies whatever the step. Nor may the
    // copies outnumber what the panel holds.
    if (revolution && !(std::fabs(pl.P1) <= 360 && pl.P2 != 0 && std::fabs(pl.P2) <= 360 && pl.P3 != 0 &&
                        std::fabs(pl.P3) <= 360 && !(pl.P2 > 0 && pl.P3 < 0) &&
                        CopiesFitThePanel(pl.P1, pl.P2, pl.P3))) {
      result.Status = ProjectionResult::AxisOutOfRange;
      result.Axis = pl.Keyword;
      return result;
    }
    for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
      const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
      if (doc.IsDeleted(i) || e.Page != doc.CurrentPage || e.Layer != static_cast<int>(layer) || e.LineType == 6 ||
          e.Kind > EK_ARC)
        continue;
      if (revolution)
        Revolve(out, e, pl, view);
      else
        Extrude(out, e, pl, view);
    }
  }
  return result;
}

std::string ProjectionPageName(const ProjectionView& view) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "Projection %.15g, %.15g, %.15g", view.AngleX * 180 / kPi,
                view.AngleY * 180 / kPi, view.AngleZ * 180 / kPi);
  return buf;
}

void AddProjectionPage(TMDIChild& doc, const TCADPanel& panel, const ProjectionView& view) {
  doc.CurrentPage = doc.AddPage(ProjectionPageName(view));
  doc.CurrentLayer = 0;
  doc.RefreshPageGrid();
  doc.RefreshLayerGrid();
  const SettingsState& s = Settings();
  for (std::int32_t i = 0; i < panel.GetEntityCount(); ++i) {
    PanelEntityAttr attr;
    if (!panel.GetEntityAttr(i, attr)) continue;
    int pen = attr.Color - 1;
    if (s.BlackConvert && pen == 0) pen = s.AutoPenLine;
    if (s.WhiteConvert && pen == 7) pen = s.AutoPenLine;
    if (pen < 0 || pen > 15) pen = s.AutoPenLine;
    double x1, y1, x2, y2;
    if (attr.Kind == PK_POINT && panel.GetPoint(i, x1, y1))
      doc.AddPoint(pen, x1, y1, 1);
    else if (attr.Kind == PK_LINE && panel.GetLine(i, x1, y1, x2, y2))
      doc.AddLine(pen, attr.LineType, 1, x1, y1, x2, y2, 1);
  }
}

}  // namespace qz
