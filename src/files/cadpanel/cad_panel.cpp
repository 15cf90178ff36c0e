#include "files/cadpanel/cad_panel.h"

#include <algorithm>
#include <cmath>

#include "appstate/own_texts.h"
#include "platform/dialogs.h"

namespace qz {
namespace {

constexpr double kTiny = 0.00005;
// A drawing's shortest line (the import refuses shorter ones).
constexpr double kShortestLine = 0.001;
constexpr double kTwoPi = 6.283185307179586;

bool SamePoint(const TDPoint& a, const TDPoint& b) { return a.X == b.X && a.Y == b.Y; }

bool HasRepeatedNeighbour(const TArrayDPoint& pts) {
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (SamePoint(pts[i - 1], pts[i])) return true;
  return false;
}

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v); }

}  // namespace

void TCADPanel::ClearEntities() {
  entities_.Clear();
  count_ = 0;
  points_.Clear();
  pointCount_ = 0;
  lists_.clear();
  layers_.clear();
  texts_.clear();
  ExtMinX = 0.0;
  ExtMinY = 0.0;
  XRefNotFound.clear();
  XRefCycles.clear();
  NotRead.clear();
  FileSheet = Sheet{};
  HiddenLayers.clear();
  RefusedLines.clear();
  RefusedCurves.clear();
}

bool TCADPanel::LayerHidden(std::string_view name) const {
  for (const std::string& h : HiddenLayers)
    if (h == name) return true;
  return false;
}

void TCADPanel::CountNotRead(std::string_view kind, long count) {
  if (count <= 0) return;
  for (PanelNotRead& n : NotRead)
    if (n.Kind == kind) {
      n.Count += count;
      return;
    }
  NotRead.push_back({std::string(kind), count});
}

std::int32_t TCADPanel::NewEntity() {
  if (static_cast<std::size_t>(count_) == entities_.Length()) {
    if (entities_.Length() + kGrowth > kMaxSlots || !entities_.Grow()) {
      platform::Beep();
      return -1;
    }
  }
  return count_++;
}

bool TCADPanel::ReservePoints(std::size_t n) {
  const auto need = static_cast<std::size_t>(pointCount_) + n;
  if (need <= points_.Length()) return true;
  if (need > kMaxSlots) {
    platform::Beep();
    return false;
  }
  while (points_.Length() < need)
    if (!points_.Grow()) {
      platform::Beep();
      return false;
    }
  return true;
}

std::int32_t TCADPanel::PushPoint(double x, double y) {
  points_[static_cast<std::size_t>(pointCount_)] = TDPoint{x, y};
  return pointCount_++;
}

std::int32_t TCADPanel::AddDPoint(double x, double y) {
  if (!ReservePoints(1)) return -1;
  return PushPoint(x, y);
}

std::int32_t TCADPanel::AddPolyPoints(const TArrayDPoint& points) {
  lists_.push_back(points);
  return static_cast<std::int32_t>(lists_.size()) - 1;
}

std::int32_t TCADPanel::FindOrAddLayer(std::string_view name) {
  // Readers add runs of entities on one layer: the last answer comes first.
  if (lastLayer_ < layers_.size() && layers_[lastLayer_] == name)
    return static_cast<std::int32_t>(lastLayer_);
  const std::int32_t i = FindOrAddLayerName(name);
  lastLayer_ = static_cast<std::size_t>(i);
  return i;
}

std::int32_t TCADPanel::FindOrAddLayerName(std::string_view name) {
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == name) return static_cast<std::int32_t>(i);
  layers_.emplace_back(name);
  return static_cast<std::int32_t>(layers_.size()) - 1;
}

std::int32_t TCADPanel::KeepText(std::string_view text) {
  if (text.empty()) return -1;
  texts_.emplace_back(text);
  return static_cast<std::int32_t>(texts_.size()) - 1;
}

const std::string& TCADPanel::TextOf(const TDrawBase& e) const {
  static const std::string none;
  if (e.TextIndex < 0 || static_cast<std::size_t>(e.TextIndex) >= texts_.size()) return none;
  return texts_[static_cast<std::size_t>(e.TextIndex)];
}

std::string TCADPanel::GetLayerName(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= layers_.size()) return {};
  return layers_[static_cast<std::size_t>(index)];
}

bool TCADPanel::GetDPoint(std::int32_t index, TDPoint& out) const {
  if (index < 0 || index >= pointCount_) return false;
  out = points_[static_cast<std::size_t>(index)];
  return true;
}

bool TCADPanel::GetXY(std::int32_t index, double& x, double& y) const {
  TDPoint p;
  if (!GetDPoint(index, p)) return false;
  x = p.X;
  y = p.Y;
  return true;
}

// Takes the slot and the point room first, so that a full store leaves no
// entity behind that refers to points it could not keep.
std::int32_t TCADPanel::Begin(std::uint8_t kind, int lineType, int width, int color,
                              std::string_view layer, std::size_t points) {
  if (!ReservePoints(points)) return -1;
  const std::int32_t i = NewEntity();
  if (i < 0) return -1;
  TDrawBase& e = entities_[static_cast<std::size_t>(i)];
  e = TDrawBase::Blank();
  e.Kind = kind;
  e.LineType = Byte(lineType);
  e.Width = Byte(width);
  e.Color = Byte(color);
  e.Layer = FindOrAddLayer(layer);
  return i;
}

void TCADPanel::AddPoint(int color, std::string_view layer, double x, double y) {
  const auto i = Begin(PK_POINT, 0, 0, color, layer, 1);
  if (i < 0) return;
  entities_[static_cast<std::size_t>(i)].P[0] = PushPoint(x, y);
}

void TCADPanel::AddLine(int lineType, int width, double x1, double y1, double x2, double y2,
                        int color, std::string_view layer) {
  const double dx = x2 - x1, dy = y2 - y1;
  // A sum of squares clearly above the limit's square is a line long
  // enough; hypot (exact, but slow) decides the others.
  if (!(dx * dx + dy * dy > kTiny * kTiny * 1.001)) {
    const double length = std::hypot(dx, dy);
    if (!(length >= kTiny)) {
      if (length > 0 && std::isfinite(length)) RefusedLines.push_back({x1, y1, x2, y2});
      return;
    }
  }
  const auto i = Begin(PK_LINE, lineType, width, color, layer, 2);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
}

void TCADPanel::AddCircle(int lineType, int width, double cx, double cy, double r, int color,
                          std::string_view layer) {
  if (!(r >= kTiny)) {
    if (r > 0 && std::isfinite(cx) && std::isfinite(cy))
      RefusedCurves.push_back({"CIRCLE", lineType, color, std::string(layer), cx, cy, 0, r, r, 0, kTwoPi});
    return;
  }
  const auto i = Begin(PK_CIRCLE, lineType, width, color, layer, 1);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(cx, cy);
  e.D[0] = r;
}

void TCADPanel::AddArc(int lineType, int width, double cx, double cy, double r, double start,
                       double end, int color, std::string_view layer) {
  if (start > end) start -= kTwoPi;
  if (start > end || std::isnan(start) || std::isnan(end)) return;
  if (!(r >= kTiny)) {
    if (r > 0 && std::isfinite(cx) && std::isfinite(cy))
      RefusedCurves.push_back({"ARC", lineType, color, std::string(layer), cx, cy, 0, r, r, start, end});
    return;
  }
  const auto i = Begin(PK_ARC, lineType, width, color, layer, 1);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(cx, cy);
  e.D[0] = r;
  e.D[1] = start;
  e.D[2] = end;
}

void TCADPanel::AddEllipse(int lineType, int width, double cx, double cy, double rotation,
                           double a, double b, double start, double end, int color,
                           std::string_view layer) {
  if (!(start <= end) || !std::isfinite(cx) || !std::isfinite(cy)) return;
  if (a >= kTiny && b >= 0 && b < kTiny && std::isfinite(a)) {
    // Flat as a line: the stretch of its major axis its parameters run
    // over (the extremes of cos t on [start, end]).
    double lo = std::min(std::cos(start), std::cos(end)), hi = std::max(std::cos(start), std::cos(end));
    if (std::ceil(start / kTwoPi) * kTwoPi <= end) hi = 1;  // t passes 0 (mod 2 pi)
    if (std::ceil((start - kTwoPi / 2) / kTwoPi) * kTwoPi + kTwoPi / 2 <= end) lo = -1;  // and pi
    const double ux = a * std::cos(rotation), uy = a * std::sin(rotation);
    // A stretch shorter than a drawing's shortest line stays a curve: the
    // import keeps it where the drawing's own size makes it meaningful.
    if ((hi - lo) * a < kShortestLine && b > 0) {
      RefusedCurves.push_back({"ELLIPSE", lineType, color, std::string(layer), cx, cy, rotation, a, b, start, end});
      return;
    }
    AddLine(lineType, width, cx + lo * ux, cy + lo * uy, cx + hi * ux, cy + hi * uy, color, layer);
    return;
  }
  if (!(a >= kTiny) || !(b >= kTiny)) {
    if (a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b))
      RefusedCurves.push_back({"ELLIPSE", lineType, color, std::string(layer), cx, cy, rotation, a, b, start, end});
    return;
  }
  const auto i = Begin(PK_ELLIPSE, lineType, width, color, layer, 1);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(cx, cy);
  e.D[0] = rotation;
  e.D[1] = a;
  e.D[2] = b;
  e.D[3] = start;
  e.D[4] = end;
}

void TCADPanel::AddSolid(int color, std::string_view layer, double x1, double y1, double x2,
                         double y2, double x3, double y3, double x4, double y4) {
  if ((x1 == x2 && y1 == y2) || (x2 == x3 && y2 == y3)) return;
  const auto i = Begin(PK_SOLID, 0, 0, color, layer, 4);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.P[2] = PushPoint(x3, y3);
  e.P[3] = PushPoint(x4, y4);
}

void TCADPanel::AddPolyline(const TArrayDPoint& points, int color, std::string_view layer) {
  if (HasRepeatedNeighbour(points)) return;
  const auto i = Begin(PK_POLYLINE, 0, 0, color, layer, 0);
  if (i < 0) return;
  entities_[static_cast<std::size_t>(i)].P[0] = AddPolyPoints(points);
}

void TCADPanel::AddCurve(const TArrayDPoint& points, bool closed, int lineType, int /*width*/,
                         int color, std::string_view layer) {
  if (points.size() < 3 || HasRepeatedNeighbour(points)) return;
  const auto i = Begin(PK_CURVE, lineType, 0, color, layer, 0);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = AddPolyPoints(points);
  e.T[0] = closed ? 1 : 0;
}

void TCADPanel::AddLinearDim(int term1, int term2, double x1, double y1, double x2, double y2,
                             double x3, double y3, double angle, int color, std::string_view text,
                             std::string_view layer) {
  if (!(std::hypot(x3 - x2, y3 - y2) >= kTiny)) return;
  const auto i = Begin(PK_LINEAR_DIM, 0, 0, color, layer, 3);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.P[2] = PushPoint(x3, y3);
  e.D[0] = angle;
  e.T[0] = Byte(term1);
  e.T[1] = Byte(term2);
  e.TextIndex = KeepText(text);
}

void TCADPanel::AddDiameterDim(int term1, int term2, double x1, double y1, double x2, double y2,
                               double radius, int color, std::string_view text,
                               std::string_view layer) {
  const auto i = Begin(PK_DIAMETER_DIM, 0, 0, color, layer, 2);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.D[0] = radius;
  e.T[0] = Byte(term1);
  e.T[1] = Byte(term2);
  e.TextIndex = KeepText(text);
}

void TCADPanel::AddRadiusDim(int term, int color, double x1, double y1, double x2, double y2,
                             double radius, double offset, std::string_view text,
                             std::string_view layer) {
  const auto i = Begin(PK_RADIUS_DIM, 0, 0, color, layer, 2);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.D[0] = radius;
  e.D[1] = offset;
  e.T[0] = Byte(term);
  e.TextIndex = KeepText(text);
}

void TCADPanel::AddRadiusDim2(int term, int color, double x1, double y1, double x2, double y2,
                              double radius, double offset, std::string_view text,
                              std::string_view layer) {
  const std::int32_t before = count_;
  AddRadiusDim(term, color, x1, y1, x2, y2, radius, offset, text, layer);
  // A full store takes nothing: the entity before stays what it is.
  if (count_ > before) entities_[static_cast<std::size_t>(count_ - 1)].Kind = PK_RADIUS_DIM2;
}

void TCADPanel::AddAngularDim(int term1, int term2, double x1, double y1, double x2, double y2,
                              double start, double end, double dist1, double dist2, int color,
                              std::string_view text, std::string_view layer) {
  const auto i = Begin(PK_ANGULAR_DIM, 0, 0, color, layer, 2);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.D[0] = start;
  e.D[1] = end;
  e.D[2] = dist1;
  e.D[3] = dist2;
  e.T[0] = Byte(term1);
  e.T[1] = Byte(term2);
  e.TextIndex = KeepText(text);
}

void TCADPanel::AddChamferDim(int term, int color, double x1, double y1, double x2, double y2,
                              double x3, double y3, std::string_view text,
                              std::string_view layer) {
  const auto i = Begin(PK_CHAMFER_DIM, 0, 0, color, layer, 3);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.P[2] = PushPoint(x3, y3);
  e.T[0] = Byte(term);
  e.TextIndex = KeepText(text);
}

void TCADPanel::AddText(int color, std::string_view text, double x, double y, double angle,
                        double height, std::string_view layer, bool slanted) {
  const auto i = Begin(PK_TEXT, 0, 0, color, layer, 1);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x, y);
  e.D[0] = angle;
  e.D[1] = height;
  e.T[0] = slanted ? 1 : 0;
  e.TextIndex = KeepText(text);
}

void TCADPanel::AddLeaderText(int term, int color, double x1, double y1, double x2, double y2,
                              std::string_view text, std::string_view layer) {
  const auto i = Begin(PK_LEADER_TEXT, 0, 0, color, layer, 2);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.T[0] = Byte(term);
  e.TextIndex = KeepText(text);
}

void TCADPanel::AddArrow(int term, int color, double x1, double y1, double x2, double y2,
                         std::string_view layer) {
  const auto i = Begin(PK_ARROW, 0, 0, color, layer, 2);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.T[0] = Byte(term);
}

void TCADPanel::AddArrow2(int term, int color, double x1, double y1, double x2, double y2,
                          double x3, double y3, std::string_view layer) {
  const auto i = Begin(PK_ARROW2, 0, 0, color, layer, 3);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.P[2] = PushPoint(x3, y3);
  e.T[0] = Byte(term);
}

void TCADPanel::AddArrow3(int term, int color, double x1, double y1, double x2, double y2,
                          double x3, double y3, double x4, double y4, std::string_view layer) {
  const auto i = Begin(PK_ARROW3, 0, 0, color, layer, 4);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.P[2] = PushPoint(x3, y3);
  e.P[3] = PushPoint(x4, y4);
  e.T[0] = Byte(term);
}

void TCADPanel::AddBalloon(int term, int color, double x1, double y1, double x2, double y2,
                           double radius, std::string_view text, std::string_view layer) {
  const auto i = Begin(PK_BALLOON, 0, 0, color, layer, 2);
  if (i < 0) return;
  auto& e = entities_[static_cast<std::size_t>(i)];
  e.P[0] = PushPoint(x1, y1);
  e.P[1] = PushPoint(x2, y2);
  e.D[0] = radius;
  e.T[0] = Byte(term);
  e.TextIndex = KeepText(text);
}

// ---- read operations

bool TCADPanel::GetEntityAttr(std::int32_t i, PanelEntityAttr& out) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  out.Kind = e.Kind;
  out.LineType = e.LineType;
  out.Width = e.Width;
  out.Color = e.Color;
  out.Layer = GetLayerName(e.Layer);
  return true;
}

bool TCADPanel::GetPoint(std::int32_t i, double& x, double& y) const {
  if (i < 0 || i >= count_) return false;
  return GetXY(Entity(i).P[0], x, y);
}

bool TCADPanel::GetLine(std::int32_t i, double& x1, double& y1, double& x2, double& y2) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  return GetXY(e.P[0], x1, y1) && GetXY(e.P[1], x2, y2);
}

bool TCADPanel::GetCircle(std::int32_t i, double& cx, double& cy, double& r) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  r = e.D[0];
  return GetXY(e.P[0], cx, cy);
}

bool TCADPanel::GetArc(std::int32_t i, double& cx, double& cy, double& r, double& start,
                       double& end) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  r = e.D[0];
  start = e.D[1];
  end = e.D[2];
  return GetXY(e.P[0], cx, cy);
}

bool TCADPanel::GetEllipse(std::int32_t i, double& cx, double& cy, double& rotation, double& a,
                           double& b, double& start, double& end) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  rotation = e.D[0];
  a = e.D[1];
  b = e.D[2];
  start = e.D[3];
  end = e.D[4];
  return GetXY(e.P[0], cx, cy);
}

bool TCADPanel::GetSolid(std::int32_t i, TDPoint (&corners)[4]) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  for (int k = 0; k < 4; ++k) GetDPoint(e.P[k], corners[k]);
  return true;
}

bool TCADPanel::GetLinearDim(std::int32_t i, TDPoint& p1, TDPoint& p2, TDPoint& p3,
                             double& angle, int& term1, int& term2, std::string& text) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  GetDPoint(e.P[0], p1);
  GetDPoint(e.P[1], p2);
  GetDPoint(e.P[2], p3);
  angle = e.D[0];
  term1 = e.T[0];
  term2 = e.T[1];
  text = TextOf(e);
  return true;
}

bool TCADPanel::GetDiameterDim(std::int32_t i, TDPoint& p1, TDPoint& p2, double& radius,
                               int& term1, int& term2, std::string& text) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  GetDPoint(e.P[0], p1);
  GetDPoint(e.P[1], p2);
  radius = e.D[0];
  term1 = e.T[0];
  term2 = e.T[1];
  text = TextOf(e);
  return true;
}

bool TCADPanel::GetRadiusDim(std::int32_t i, TDPoint& p1, TDPoint& p2, double& radius,
                             double& offset, int& term, std::string& text) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  GetDPoint(e.P[0], p1);
  GetDPoint(e.P[1], p2);
  radius = e.D[0];
  offset = e.D[1];
  term = e.T[0];
  text = TextOf(e);
  return true;
}

bool TCADPanel::GetText(std::int32_t i, double& x, double& y, double& angle, double& height,
                        std::string& text) const {
  if (i < 0 || i >= count_) return false;
  const auto& e = Entity(i);
  angle = e.D[0];
  height = e.D[1];
  text = TextOf(e);
  return GetXY(e.P[0], x, y);
}

}  // namespace qz
