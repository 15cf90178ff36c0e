#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_drawer.h"
#include "cadlib/draw/ci_draw_helpers.h"
#include "cadlib/draw/ci_xrefs.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <unordered_map>

#include "cadlib/acis/ci_acis.h"
#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_code_pages.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/model/ci_flat_entities.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/draw/ci_iterator.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_line_pattern.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_proxy_graphics.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/model/ci_shape_outline.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/draw/ci_style_fills.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_wipeouts.h"
#include "cadlib/fonts/ci_ttf.h"
#include "cadlib/fonts/ci_ttf_table.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_viewports.h"
#include "platform/bitmap.h"
#include "platform/vector_picture.h"
#include "platform/paths.h"
#include "platform/code_page.h"
#include "platform/text_cp932.h"

namespace cadlib {

using namespace drawhelpers;

// ---- line types ----

void Drawer::SetPattern(const TciDXFEntity* e) {
  dashes_.clear();
  pattern_ = nullptr;
  lay_ = Lay::Curve;
  layClosed_ = false;
  layCounts_ = nullptr;
  const TciDXFLineType* lt = e->GetLineType();
  const TciLines* lines = e->GetLines();
  if (lt && Upper(lt->GetName()) == "BYBLOCK" && rec_.Lines) lines = rec_.Lines;
  if (!lines || lines->IsSolid()) return;
  // Inside an insert a drawing of the CAD application's line types keeps
  // its dashes at their own size: the insert's scale does not reach them.
  const double drawScale = rec_.Insert && pic_.AutocadLType ? Xf::From(view_).Scale() : xf_.Scale();
  const double k = conv_->HeadVars.LTScale * e->GetLineTypeScale() * drawScale;
  double total = 0;
  for (double v : lines->Elements) total += std::fabs(v) * std::fabs(k);
  // A repetition shorter than 1.5 pixels would not show its gaps.
  if (!(total > 1.5) || !std::isfinite(total)) return;
  for (double v : lines->Elements) dashes_.push_back(v * std::fabs(k));
  dashTotal_ = total;
  pattern_ = PatternOf(*lines);
  patternScale_ = std::fabs(k);
  patternUniform_ = lines->Uniform;
  patternCentered_ = false;
  // A polyline with line-type generation runs its pattern on across its
  // vertices, centred between equal end dashes.
  if (auto* p = dynamic_cast<const TciDXFPolyline*>(e); p && p->GetIsPLinegen() && pic_.AutocadLType && !p->HasWidth())
    patternUniform_ = patternCentered_ = true;
}

TciLinePattern* Drawer::PatternOf(const TciLines& lines) {
  std::unique_ptr<TciLinePattern>& slot = patternCache_[&lines];
  if (!slot) {
    slot = std::make_unique<TciLinePattern>(LinePatternOf(lines));
    slot->Loaded(conv_, pic_.Fonts());
  }
  return slot.get();
}

void Drawer::Path(const std::vector<TciDevPoint>& pts) {
  if (pts.empty()) return;
  if (!pattern_) {
    dev_.Polyline(pts);
    return;
  }
  // Laid in the drawing's sense (Y up), so that texts and shapes of the
  // pattern stand upright, then turned back to the device's.
  layIn_.clear();
  for (const TciDevPoint& p : pts) layIn_.push_back({p.X, -p.Y, 0});
  layOut_.clear();
  TciLinePattern& pattern = *pattern_;
  pattern.SetScale(patternScale_);
  pattern.Uniform = patternUniform_;
  pattern.CenteredEnds = patternCentered_;
  switch (lay_) {
    case Lay::Line:
      if (layIn_.size() == 2) {
        pattern.Line(layIn_[0], layIn_[1], layOut_);
        break;
      }
      pattern.Curve(layIn_, layOut_, false);
      break;
    case Lay::Curve: pattern.Curve(layIn_, layOut_, layClosed_); break;
    case Lay::Poly: pattern.Poly(layIn_, layOut_, layClosed_); break;
    case Lay::Vertexes: pattern.Vertexes(layIn_, layCounts_ ? *layCounts_ : std::vector<int>{}, layClosed_, layOut_); break;
  }
  // Each pair is a stroke; two equal points a dot.
  for (std::size_t i = 0; i + 1 < layOut_.size(); i += 2) {
    const TFPoint& a = layOut_[i];
    const TFPoint& b = layOut_[i + 1];
    if (a.X == b.X && a.Y == b.Y) dev_.Pixel(a.X, -a.Y);
    else dev_.Line(a.X, -a.Y, b.X, -b.Y);
  }
}

namespace {
TciDevPoint PixelOf(const TciDevPoint& p) { return {std::round(p.X), std::round(p.Y)}; }
bool SamePixel(const TciDevPoint& a, const TciDevPoint& b) { return a.X == b.X && a.Y == b.Y; }
}  // namespace

void Drawer::WorldPath(const std::vector<TFPoint>& pts, bool closed) {
  scratch_.clear();
  scratch_.reserve(pts.size() + 1);
  for (const TFPoint& p : pts) scratch_.push_back(xf_(p));
  if (closed && !pts.empty()) scratch_.push_back(scratch_.front());
  Path(scratch_);
}

void Drawer::DrawWalls(const std::vector<TFPoint>& base, bool closed, const TFPoint& up,
                       const std::vector<TFPoint>* joins) {
  if (base.empty()) return;
  auto raised = [&up](const TFPoint& a) { return TFPoint{a.X + up.X, a.Y + up.Y, a.Z + up.Z}; };
  if (dashes_.empty()) {
    WorldPath(base, closed);
    std::vector<TFPoint> top;
    top.reserve(base.size());
    for (const TFPoint& a : base) top.push_back(raised(a));
    WorldPath(top, closed);
    for (const TFPoint& a : joins ? *joins : base) {
      const TciDevPoint p = xf_(a), q = xf_(raised(a));
      dev_.Line(p.X, p.Y, q.X, q.Y);
    }
    return;
  }
  // The dashes are laid as for the flat curve, on the base stretched
  // straight as the device shows it: where a dash begins and ends is a
  // length along the base; a piece of a segment on the device is the same
  // share of the segment in the drawing.
  std::vector<TFPoint> pts(base);
  if (closed) pts.push_back(base.front());
  std::vector<double> along(pts.size(), 0);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const TciDevPoint a = xf_(pts[i - 1]), b = xf_(pts[i]);
    along[i] = along[i - 1] + std::hypot(b.X - a.X, b.Y - a.Y);
  }
  layIn_.clear();
  for (double s : along) layIn_.push_back({s, 0, 0});
  layOut_.clear();
  TciLinePattern& pattern = *pattern_;
  pattern.SetScale(patternScale_);
  pattern.Uniform = patternUniform_;
  pattern.CenteredEnds = patternCentered_;
  if (lay_ == Lay::Line && layIn_.size() == 2) {
    pattern.Line(layIn_[0], layIn_[1], layOut_);
  } else if (lay_ == Lay::Vertexes && layCounts_) {
    std::vector<int> counts(*layCounts_);
    if (closed) counts.push_back(1);
    pattern.Vertexes(layIn_, counts, false, layOut_);
  } else {
    pattern.Curve(layIn_, layOut_, false);
  }
  // The point of the base at a length along it.
  auto at = [&](double s) {
    std::size_t i = std::size_t(std::upper_bound(along.begin(), along.end(), s) - along.begin());
    i = std::clamp<std::size_t>(i, 1, pts.size() - 1);
    const double seg = along[i] - along[i - 1];
    const double t = seg > 0 ? std::clamp((s - along[i - 1]) / seg, 0.0, 1.0) : 0;
    const TFPoint &wa = pts[i - 1], &wb = pts[i];
    return TFPoint{wa.X + (wb.X - wa.X) * t, wa.Y + (wb.Y - wa.Y) * t, wa.Z + (wb.Z - wa.Z) * t};
  };
  auto face = [&](const TFPoint& a, const TFPoint& b) {
    const TciDevPoint pa = xf_(a), pb = xf_(b), qb = xf_(raised(b)), qa = xf_(raised(a));
    if (SamePixel(PixelOf(pa), PixelOf(pb)) && SamePixel(PixelOf(pb), PixelOf(qb))) {
      dev_.Pixel(pa.X, pa.Y);
      return;
    }
    dev_.Polyline({pa, pb, qb, qa, pa});
  };
  if (pts.size() < 2) return;
  // A face per dash, a dot's edge up; the marks of a complex pattern stand
  // off the base and make no wall.
  for (std::size_t i = 0; i + 1 < layOut_.size(); i += 2)
    if (layOut_[i].Y == 0 && layOut_[i + 1].Y == 0) face(at(layOut_[i].X), at(layOut_[i + 1].X));
}

// A point: without a shape two pixels side by side, or the line from its
// base up to its top when its thickness shows in the view; with a shape
// the shape's lines (a lone point two pixels), and with a thickness the
// shape raised by it and lines joining each point to its raised copy.
void Drawer::DrawPoint(TciDXFPoint* p) {
  const int mode = conv_->HeadVars.PointDisplayMode;
  const bool thick = std::fabs(p->Thickness) > 1e-6;
  TFPoint up{0, 0, double(p->Thickness)};
  if (thick && Extruded(p->Extrusion)) DoExtrusion(up, p->Extrusion);
  auto raised = [&up](const TFPoint& a) { return TFPoint{a.X + up.X, a.Y + up.Y, a.Z + up.Z}; };
  if (p->Figures().empty()) {
    if ((mode & 7) == 1 && !(p->GetLayer() && Upper(p->GetLayer()->GetName()) == "DEFPOINTS")) {
      if (!(mode & 0x60)) return;  // nothing shown
    }
    const TciDevPoint q = PixelOf(xf_(p->Point));
    TciDevPoint second{q.X + 1, q.Y};
    if (thick) {
      const TciDevPoint top = PixelOf(xf_(raised(p->Point)));
      if (!SamePixel(top, q)) second = top;
    }
    dev_.Polyline({q, second});
    return;
  }
  auto figure = [&](const std::vector<TFPoint>& fig, bool top) {
    if (fig.size() == 1) {
      const TciDevPoint q = PixelOf(xf_(top ? raised(fig[0]) : fig[0]));
      dev_.Polyline({q, {q.X + 1, q.Y}});
      return;
    }
    if (!top) {
      WorldPath(fig, false);
      return;
    }
    points_.clear();
    for (const TFPoint& a : fig) points_.push_back(raised(a));
    WorldPath(points_, false);
  };
  for (const auto& fig : p->Figures()) figure(fig, false);
  if (!thick) return;
  for (const auto& fig : p->Figures()) figure(fig, true);
  std::vector<TciDevPoint> joins;
  std::vector<int> counts;
  for (const auto& fig : p->Figures())
    for (const TFPoint& a : fig) {
      joins.push_back(xf_(a));
      joins.push_back(xf_(raised(a)));
      counts.push_back(2);
    }
  dev_.PolyPolyline(joins, counts);
}

// A solid or trace: the filled quadrilateral; a prism (both outlines and
// the four edges joining them, unfilled) when it may stand out of its
// plane (a thickness, or a corner off the XY plane) and the view turns it.
void Drawer::DrawSolid(TciDXFSolid* s) {
  TFPoint c[4];
  s->GetPoints(c);
  std::vector<TciDevPoint> q{xf_(c[0]), xf_(c[1]), xf_(c[2]), xf_(c[3])};
  const double t = s->ZThick;
  bool mayBePrism = std::fabs(t) > 1e-6;
  if (!mayBePrism) {
    const double depth = std::max(std::fabs(t), std::fabs(c[0].Z));
    if (depth > 1e-9) {
      const TciDevPoint a = xf_(TFPoint{depth, 0, 0}), o = xf_(TFPoint{0, 0, 0});
      mayBePrism = std::hypot(a.X - o.X, a.Y - o.Y) > 1e-6;
    }
  }
  if (mayBePrism && IsRotatedFMat(Compose(rec_.Matrix, view_), false)) {
    std::vector<TciDevPoint> top;
    for (const TFPoint& a : c) top.push_back(xf_(TFPoint{a.X, a.Y, a.Z + t}));
    std::vector<TciDevPoint> lines{q[0], q[1], q[2], q[3], q[0], top[0], top[1], top[2], top[3], top[0]};
    std::vector<int> counts{5, 5};
    for (std::size_t i = 0; i < 4; ++i) {
      lines.push_back(q[i]);
      lines.push_back(top[i]);
      counts.push_back(2);
    }
    dev_.PolyPolyline(lines, counts);
    return;
  }
  if (pic_.FillAreas) dev_.Polygon(q.data(), 4, false);
  q.push_back(q.front());
  dev_.Polyline(q);
}

// A 3D face: its edges but those its flags hide (bits 1, 2, 4, 8 for the
// edges that start at corners 1..4).
void Drawer::DrawFace(TciDXF3dFace* f) {
  TFPoint c[4];
  f->GetPoints(c);
  const TciDevPoint q[4] = {xf_(c[0]), xf_(c[1]), xf_(c[2]), xf_(c[3])};
  const int hidden = f->GetAutoCADFlags();
  for (int i = 0; i < 4; ++i)
    if (!(hidden & (1 << i))) Path({q[i], q[(i + 1) % 4]});
}

void Drawer::DrawCircle(TciDXFCircle* c) {
  // Sampled finely enough for the device: a chord strays at most a
  // quarter of a pixel from the curve.
  double rx, ry, start, end, sinA, cosA;
  c->Params(rx, ry, start, end, sinA, cosA);
  const double r = std::max(std::fabs(rx), std::fabs(ry)) * xf_.Scale();
  const double sweep = (end - start) * kPi / 180;
  if (!std::isfinite(r) || !std::isfinite(sweep)) return;
  int n = 8;
  if (r > 0.25) {
    // A radius of more than about 1e15 pixels leaves no angle a chord may
    // span in a double: the most chords, not a division by zero.
    const double half = std::acos(std::max(-1.0, 1 - 0.25 / r));
    n = half > 0 ? int(std::min(std::ceil(std::fabs(sweep) / (2 * half)), 4096.0)) : 4096;
  }
  n = std::clamp(n, 4, 4096);
  const double a0 = start * kPi / 180, step = sweep / n;
  const TFPoint o = c->Point, ext = c->GetExtrusion();
  const bool extruded = c->IsExtruded();
  points_.clear();
  points_.reserve(std::size_t(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double t = a0 + k * step;
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    TFPoint p{o.X + x * cosA - y * sinA, o.Y + x * sinA + y * cosA, o.Z};
    if (extruded) p = ExtrutionFPoint(p, ext);
    points_.push_back(p);
  }
  // A thickness makes a wall: the curve, its raised copy, and the edges up
  // at the points of the outline the circle keeps.
  if (c->ZThick != 0) DrawWalls(points_, false, c->ThicknessVector(), &c->PolyPoints);
  else WorldPath(points_, false);
}

void Drawer::DrawPolyline(TciDXFPolyline* p) {
  const auto& pts = p->PolyPoints;
  if (p->GetIsPolyFaceMesh()) {
    // Faces: four vertex numbers each (1-based; negative hides the edge
    // that starts there, 0 ends the face).
    const auto& f = p->FaceIndexes();
    const int nv = int(pts.size());
    std::vector<TFPoint> verts;
    for (int i = 0; i < p->GetCount(); ++i)
      if (auto* v = p->GetVertex(i); v && !v->IsPolyfaceMeshVertex()) verts.push_back(v->Point);
    const int count = int(verts.size());
    (void)nv;
    for (std::size_t i = 0; i + 3 < f.size(); i += 4) {
      int m = 0;
      while (m < 4 && f[i + std::size_t(m)] != 0) ++m;
      for (int k = 0; k < m; ++k) {
        const int a = f[i + std::size_t(k)], b = f[i + std::size_t((k + 1) % m)];
        if (a <= 0 || a > count || b == 0 || std::abs(b) > count) continue;
        Path({xf_(verts[std::size_t(a - 1)]), xf_(verts[std::size_t(std::abs(b) - 1)])});
      }
    }
    return;
  }
  if (p->GetIsPolygonMesh() && p->MeshM > 0 && p->MeshN > 0 &&
      std::size_t(p->MeshM) * std::size_t(p->MeshN) <= pts.size()) {
    const int m = p->MeshM, n = p->MeshN;
    std::vector<TFPoint> line;
    for (int i = 0; i < m; ++i) {
      line.assign(pts.begin() + i * n, pts.begin() + (i + 1) * n);
      WorldPath(line, p->GetIsMeshNClosed());
    }
    for (int j = 0; j < n; ++j) {
      line.clear();
      for (int i = 0; i < m; ++i) line.push_back(pts[std::size_t(i * n + j)]);
      WorldPath(line, p->GetIsMeshMClosed());
    }
    return;
  }
  if (p->HasWidth() && pic_.FillAreas && DrawWidePolyline(p)) return;
  const bool closed = p->GetClosed() && pts.size() > 2 &&
                      (pts.front().X != pts.back().X || pts.front().Y != pts.back().Y || pts.front().Z != pts.back().Z);
  // A thickness makes walls: the outline, its raised copy and the edges up
  // at each point.
  // The pattern laid piece by piece (each straight segment afresh) or,
  // with line-type generation, on across the vertices.
  lay_ = Lay::Vertexes;
  layCounts_ = &p->PointsCounts();
  layClosed_ = closed;
  if (p->ZThick != 0) {
    DrawWalls(pts, closed, p->ThicknessVector());
  } else if (pattern_) {
    scratch_.clear();
    for (const TFPoint& a : pts) scratch_.push_back(xf_(a));
    Path(scratch_);
  } else {
    WorldPath(pts, closed);
  }
}

// A polyline with widths: the quadrilaterals of its band filled, and
// the centre line over them so that a band thinner than a pixel shows.
bool Drawer::DrawWidePolyline(TciDXFPolyline* p) {
  if (p->GetCount() < 2) return false;
  // Under a line type the band is dashed: the pattern laid at the
  // drawing's scale, as the centre line's would be.
  if (pattern_) {
    pattern_->SetScale(patternScale_);
    pattern_->Uniform = patternUniform_;
    pattern_->CenteredEnds = patternCentered_;
    const TFMatrix toDevice = Compose(rec_.Matrix, view_);
    p->DoArrows(pattern_, &toDevice);
  } else {
    p->DoArrows(nullptr, nullptr);
  }
  const std::vector<TFPoint>& o = p->WidthOutline;
  for (std::size_t k = 0; k + 3 < o.size(); k += 4) {
    const TciDevPoint q[4] = {xf_(o[k]), xf_(o[k + 1]), xf_(o[k + 2]), xf_(o[k + 3])};
    dev_.Polygon(q, 4, false);
  }
  const auto& pts = p->PolyPoints;
  if (pattern_) {
    // The centre line dashed with the band.
    lay_ = Lay::Vertexes;
    layCounts_ = &p->PointsCounts();
    layClosed_ = p->GetClosed() && pts.size() > 2;
    scratch_.clear();
    for (const TFPoint& a : pts) scratch_.push_back(xf_(a));
    Path(scratch_);
    return true;
  }
  for (std::size_t k = 1; k < pts.size(); ++k) {
    const TciDevPoint a = xf_(pts[k - 1]), b = xf_(pts[k]);
    dev_.Line(a.X, a.Y, b.X, b.Y);
  }
  if (p->GetClosed() && pts.size() > 2) {
    const TciDevPoint a = xf_(pts.back()), b = xf_(pts.front());
    dev_.Line(a.X, a.Y, b.X, b.Y);
  }
  return true;
}

void Drawer::DrawFlat(TciFlatEntity* f) {
  if (f->GetEntType() == ekFlatHatch) {
    DrawFlatHatch(f);
    return;
  }
  const auto& counts = f->Counts();
  int at = 0;
  for (int n : counts) {
    if (n <= 0) continue;
    scratch_.clear();
    for (int k = 0; k < n && at + k < f->PCount(); ++k) scratch_.push_back(xf_(f->GetXY(at + k)));
    at += n;
    Path(scratch_);
  }
}

// A flat hatch keeps groups of polygons: the polygon count, the point
// count of each, then the group's point total; a 0 ends the list. Each
// group is filled on its own (its polygons even-odd); a list that runs
// past its points ends the drawing.
void Drawer::DrawFlatHatch(TciFlatEntity* f) {
  const auto& c = f->Counts();
  std::size_t i = 0;
  int at = 0;
  std::vector<TciDevPoint> all;
  std::vector<int> polys;
  while (i < c.size() && c[i] > 0) {
    const int groups = c[i++];
    if (std::size_t(groups) >= c.size() - i) return;  // no room for the counts and the total
    all.clear();
    polys.clear();
    int pos = at;
    for (int k = 0; k < groups; ++k, ++i) {
      const int n = c[i];
      if (n < 0 || n > f->PCount() - pos) return;
      for (int j = 0; j < n; ++j) all.push_back(xf_(f->GetXY(pos + j)));
      polys.push_back(n);
      pos += n;
    }
    const int total = c[i++];
    if (total < 0 || total > f->PCount() - at) return;
    at += total;
    if (pic_.FillAreas) dev_.PolyPolygon(all, polys, true);
    else dev_.PolyPolyline(all, polys);
  }
}

}  // namespace cadlib
