#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/fonts/ci_shx_text.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <cstdio>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_names.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/xml/ci_xml.h"
#include "platform/numbers.h"

namespace cadlib {

using namespace modeltext;

// ---- one-point entities, lines, solids, points, vertices ----

void TciDXFPenLine::SetExtrusion(const TFPoint& p) {
  if (std::fabs(p.X) <= 1e-9 && std::fabs(p.Y) <= 1e-9 && std::fabs(p.Z - 1) <= 1e-9) {
    extrusion_.reset();
    return;
  }
  if (!extrusion_) extrusion_ = std::make_unique<TFPoint>();
  *extrusion_ = p;
}

void TciDXFPenLine::AddThickness(TFRect& box) const {
  const double w = GetLineWeight();
  if (!(w > 0)) return;
  box.Left -= w / 2;
  box.Right += w / 2;
  box.Bottom -= w / 2;
  box.Top += w / 2;
}

void TciDXFPenLine::SetLWeight(int code) {
  if (weight_ == fLineWeightByLayer) weight_ = code / 100.0;
}

void TciDXFPenLine::AssignPenLine(const TciDXFPenLine& source) {
  Point = source.Point;
  extrusion_ = source.extrusion_ ? std::make_unique<TFPoint>(*source.extrusion_) : nullptr;
  // The point as the source keeps it: in world coordinates once the source
  // was loaded.
  extruded_ = source.extruded_;
  ZThick = source.ZThick;
}

void TciDXFPenLine::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  if (extrusion_ && !extruded_) {
    Point = ExtrutionFPoint(Point, *extrusion_);
    extruded_ = true;
  }
}

TFRect TciDXFLine::GetBox() const {
  TFRect r = Union(PointBox(Point), PointBox(Point1));
  if (ZThick != 0) {
    const TFPoint up = ThicknessVector();
    r = Union(r, PointBox({Point.X + up.X, Point.Y + up.Y, Point.Z + up.Z}));
    r = Union(r, PointBox({Point1.X + up.X, Point1.Y + up.Y, Point1.Z + up.Z}));
  }
  return r;
}

double TciDXFLine::GetLength() const { return DistanceFPoint(Point, Point1); }

double TciDXFLine::GetAngle() const { return GetAngleByPoints(Point, Point1, false, 1e-9); }

void TciDXFLine::SetAngle(double degrees) {
  Extended a;
  if (!ciModAngle(degrees, a, false)) return;
  double d = std::hypot(Point1.X - Point.X, Point1.Y - Point.Y);
  if (d <= 1e-6) return;
  double r = double(Radian(a));
  Point1.X = Point.X + d * std::cos(r);
  Point1.Y = Point.Y + d * std::sin(r);
}

void TciDXFLine::SetLength(double length) {
  double dx = Point1.X - Point.X, dy = Point1.Y - Point.Y, dz = Point1.Z - Point.Z;
  if (std::fabs(dx) <= 1e-9 && std::fabs(dy) <= 1e-9 && std::fabs(dz) <= 1e-9) return;
  double sq = dx * dx + dy * dy + dz * dz;
  if (std::fabs(length) <= 1e-9 || sq <= 1e-6) {
    Point1 = Point;
    return;
  }
  double k = length / std::sqrt(sq);
  Point1 = {Point.X + dx * k, Point.Y + dy * k, Point.Z + dz * k};
}

void TciDXFLine::LoadedInternal(TciDXFConverter* conv) {
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
}

void TciDXFSolid::GetPoints(TFPoint out[4]) const {
  if (cache_) {
    for (int i = 0; i < 4; ++i) out[i] = (*cache_)[std::size_t(i)];
    return;
  }
  out[0] = Point;
  out[1] = Point1;
  out[2] = Point3;
  out[3] = Point2;
}

TFRect TciDXFSolid::GetBox() const {
  bool t = std::fabs(ZThick) > 0;
  TFPoint p[4];
  GetPoints(p);
  TFRect r = BadRect();
  for (const TFPoint& q : p) {
    r = Union(r, PointBox(q));
    if (t) r = Union(r, PointBox({q.X, q.Y, q.Z + ZThick}));
  }
  return r;
}

void TciDXFSolid::LoadedInternal(TciDXFConverter* conv) {
  TciDXFLine::LoadedInternal(conv);
  if (!IsExtruded()) {
    cache_.reset();
    return;
  }
  if (!cache_) cache_ = std::make_unique<std::array<TFPoint, 4>>();
  TFPoint e = GetExtrusion();
  (*cache_)[0] = ExtrutionFPoint(Point, e);
  (*cache_)[1] = ExtrutionFPoint(Point1, e);
  (*cache_)[2] = ExtrutionFPoint(Point3, e);
  (*cache_)[3] = ExtrutionFPoint(Point2, e);
}

TFRect TciDXFPoint::GetBox() const {
  if (!figures_.empty()) return figuresBox_;
  return Union(PointBox(Point), PointBox({Point.X, Point.Y, Point.Z + Thickness}));
}

void TciDXFPoint::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  figures_.clear();
  figuresBox_ = BadRect();
  if (!conv) return;
  int mode = conv->HeadVars.PointDisplayMode & 0xFF;
  double size = conv->HeadVars.PointDisplaySize;
  if (layer_.Get() && Upper(layer_.Get()->GetName()) == "DEFPOINTS") mode = 0;
  if (std::fabs(size) < 1e-6) size = 1.0;
  if (mode == 0 || mode == 1) return;
  bool extruded = !(Extrusion.X == 0 && Extrusion.Y == 0 && Extrusion.Z == 1);
  auto place = [&](double x, double y) {
    TFPoint p{x, y, 0};
    if (extruded) DoExtrusion(p, Extrusion);
    p = {p.X + Point.X, p.Y + Point.Y, p.Z + Point.Z};
    figuresBox_ = Union(figuresBox_, PointBox(p));
    return p;
  };
  auto self = [&] {
    figuresBox_ = Union(figuresBox_, PointBox(Point));
    return Point;
  };
  switch (mode & 7) {
    case 0:
      figures_.push_back({self()});
      break;
    case 2:
      figures_.push_back({place(0, size), place(0, -size)});
      figures_.push_back({place(size, 0), place(-size, 0)});
      break;
    case 3: {
      double a = size * 0.7071067811865476;
      figures_.push_back({place(a, a), place(-a, -a)});
      figures_.push_back({place(a, -a), place(-a, a)});
      break;
    }
    case 4:
      figures_.push_back({self(), place(0, size / 2)});
      break;
    default:
      break;
  }
  if (mode & 32) {
    int n = conv->CircleParts > 0 ? conv->CircleParts : GetNumberOfCircleParts();
    if (n < 1) n = 1;
    double r = size / 2;
    std::vector<TFPoint> g;
    for (int i = 0; i <= n; ++i) {
      double t = 2 * M_PI * i / n;
      g.push_back(place(r * std::cos(t), r * std::sin(t)));
    }
    figures_.push_back(std::move(g));
  }
  if (mode & 64) {
    double h = size / 2;
    figures_.push_back({place(-h, h), place(h, h), place(h, -h), place(-h, -h), place(-h, h)});
  }
  if (std::fabs(Thickness) > 1e-6) {
    TFPoint up{0, 0, Thickness};
    if (extruded) DoExtrusion(up, Extrusion);
    std::size_t count = figures_.size();
    for (std::size_t i = 0; i < count; ++i) {
      std::vector<TFPoint> g = figures_[i];
      for (TFPoint& p : g) {
        p = {p.X + up.X, p.Y + up.Y, p.Z + up.Z};
        figuresBox_ = Union(figuresBox_, PointBox(p));
      }
      figures_.push_back(std::move(g));
    }
  }
}

void TciDXFVertex::SetIs3DVertex(bool on) {
  if (!on) {
    flags_ &= ~32;
    return;
  }
  flags_ |= 32;
  bulge_ = startWidth_ = endWidth_ = 0;
}

int TciDXFVertex::GetPolyFaceIndex(int i) const {
  if (!faceIndexes_) return -1;
  if (i < 1 || i > 4) return -1;
  return (*faceIndexes_)[std::size_t(i - 1)];
}

void TciDXFVertex::SetPolyFaceIndex(int i, int32_t value) {
  if (!faceIndexes_) faceIndexes_ = std::make_unique<std::array<int32_t, 4>>();
  if (i >= 1 && i <= 4) (*faceIndexes_)[std::size_t(i - 1)] = value;
}

// ---- copies ----

void TciDXFCustomVertex::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  if (auto* v = dynamic_cast<const TciDXFCustomVertex*>(&source)) Point = v->GetPoint();
}

void TciDXFPenLine::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  TciDXFCustomVertex::AssignEntity(source);
  if (auto* p = dynamic_cast<const TciDXFPenLine*>(&source)) AssignPenLine(*p);
}

void TciDXFLine::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  TciDXFPenLine::AssignEntity(source);
  if (auto* l = dynamic_cast<const TciDXFLine*>(&source)) Point1 = l->Point1;
}

void TciDXFSolid::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  TciDXFLine::AssignEntity(source);
  if (auto* s = dynamic_cast<const TciDXFSolid*>(&source)) {
    Point2 = s->Point2;
    Point3 = s->Point3;
    cache_.reset();
  }
}

void TciDXFPoint::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  TciDXFCustomVertex::AssignEntity(source);
  if (auto* p = dynamic_cast<const TciDXFPoint*>(&source)) {
    Extrusion = p->Extrusion;
    Point = p->Point;
    Thickness = p->Thickness;
    figures_.clear();
    figuresBox_ = BadRect();
  }
}

void TciDXFVertex::AssignEntity(const TciDXFEntity& source) {
  auto* v = dynamic_cast<const TciDXFVertex*>(&source);
  if (!v || v == this) return;
  Point = v->Point;
  faceIndexes_ = v->faceIndexes_ ? std::make_unique<std::array<int32_t, 4>>(*v->faceIndexes_) : nullptr;
  bulge_ = v->bulge_;
  endWidth_ = v->endWidth_;
  flags_ = v->flags_;
  startWidth_ = v->startWidth_;
}

// ---- circles, arcs and ellipses ----

TFPoint TciDXFPenLine::ThicknessVector() const {
  TFPoint up{0, 0, ZThick};
  if (extrusion_ && ZThick != 0) DoExtrusion(up, *extrusion_);
  return up;
}

TFRect TciCADBasePolyline::GetBox() const {
  // The points' union, folded in place (a point with a NaN left out; no
  // point left gives the bad box). The bounds start at the infinities, so
  // the first point sets them as it would alone.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double left = kInf, right = -kInf, bottom = kInf, top = -kInf, z1 = kInf, z2 = -kInf;
  bool any = false;
  auto add = [&](double x, double y, double z) {
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return;
    any = true;
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
    z1 = std::min(z1, z);
    z2 = std::max(z2, z);
  };
  if (ZThick == 0) {
    for (const TFPoint& p : PolyPoints) add(p.X, p.Y, p.Z);
  } else {
    const TFPoint up = ThicknessVector();
    for (const TFPoint& p : PolyPoints) {
      add(p.X, p.Y, p.Z);
      add(p.X + up.X, p.Y + up.Y, p.Z + up.Z);
    }
  }
  if (!any) return BadRect();
  TFRect r;
  r.Left = left;
  r.Right = right;
  r.Bottom = bottom;
  r.Top = top;
  r.Z1 = z1;
  r.Z2 = z2;
  return r;
}

void TciDXFCircle::Params(double& rx, double& ry, double& start, double& end, double& sinA,
                          double& cosA) const {
  rx = ry = radius_;
  start = 0;
  end = 360;
  sinA = 0;
  cosA = 1;
}

double TciDXFCircle::GetArea() const { return M_PI * radius_ * radius_; }
double TciDXFCircle::GetLength() const { return 2 * M_PI * radius_; }

void TciDXFCircle::BuildOutline(TciDXFConverter* conv) {
  PolyPoints.clear();
  double rx, ry, start, end, sinA, cosA;
  Params(rx, ry, start, end, sinA, cosA);
  start = double(Radian(start));
  end = double(Radian(end));
  int n = conv && conv->CircleParts > 0 ? conv->CircleParts : GetNumberOfCircleParts();
  if (n < 1) n = 1;
  double step = (end - start) / n;
  PolyPoints.reserve(std::size_t(n) + 1);
  for (int k = 0; k <= n; ++k) {
    double t = start + k * step;
    double x = rx * std::cos(t), y = ry * std::sin(t);
    PolyPoints.push_back(
        {Point.X + x * cosA - y * sinA, Point.Y + x * sinA + y * cosA, Point.Z});
  }
  if (IsExtruded())
    for (TFPoint& p : PolyPoints) p = ExtrutionFPoint(p, GetExtrusion());
}

void TciDXFCircle::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  BuildOutline(conv);
}

void TciDXFCircle::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  if (auto* p = dynamic_cast<const TciDXFPenLine*>(&source)) AssignPenLine(*p);
  else if (auto* v = dynamic_cast<const TciDXFCustomVertex*>(&source)) Point = v->Point;
  auto* c = dynamic_cast<const TciDXFCircle*>(&source);
  if (!c) return;
  radius_ = c->radius_;
  auto* arc = dynamic_cast<TciDXFArc*>(this);
  auto* sourceArc = dynamic_cast<const TciDXFArc*>(&source);
  if (!arc || !sourceArc) return;
  arc->StartAngle = sourceArc->StartAngle;
  arc->EndAngle = sourceArc->EndAngle;
  auto* ellipse = dynamic_cast<TciDXFEllipse*>(this);
  auto* sourceEllipse = dynamic_cast<const TciDXFEllipse*>(&source);
  if (!ellipse || !sourceEllipse) return;
  ellipse->InWorldCoords = sourceEllipse->InWorldCoords;
  ellipse->RadPt = sourceEllipse->RadPt;
  ellipse->Ratio = sourceEllipse->Ratio;
}

bool TciDXFArc::GetClosed() const { return IsEqualAngle(StartAngle, EndAngle); }

void TciDXFArc::Params(double& rx, double& ry, double& start, double& end, double& sinA,
                       double& cosA) const {
  TciDXFCircle::Params(rx, ry, start, end, sinA, cosA);
  start = StartAngle;
  end = EndAngle;
  if (end < start) {
    start -= 360 * std::nearbyint(start / 360);  // ties to the even multiple
    if (end < start) end += 360;
  }
}

double TciDXFArc::GetLength() const {
  double sweep = EndAngle < StartAngle ? EndAngle + 360 - StartAngle : EndAngle - StartAngle;
  return radius_ * sweep * M_PI / 180;
}

double TciDXFArc::GetArea() const {
  TciArcR a{Point, radius_, StartAngle, EndAngle};
  return GetAreaOfArc(a);
}

TFPoint TciDXFArc::RotPt(double degrees) const {
  double t = double(Radian(degrees));
  return {Point.X + radius_ * std::cos(t), Point.Y + radius_ * std::sin(t), Point.Z};
}

TFPoint TciDXFArc::GetStartingPoint() const {
  TFPoint p = RotPt(StartAngle);
  DoExtrusion(p, GetExtrusion());
  return p;
}

TFPoint TciDXFArc::GetEndingPoint() const {
  TFPoint p = RotPt(EndAngle);
  DoExtrusion(p, GetExtrusion());
  return p;
}

double TciDXFArc::GetHeight() const {
  TFPoint s = RotPt(StartAngle), e = RotPt(EndAngle);
  TFPoint m{(s.X + e.X) / 2, (s.Y + e.Y) / 2, (s.Z + e.Z) / 2};
  return DistanceFPoint(m, RotPt(GetMiddleAngle(StartAngle, EndAngle)));
}

void TciDXFArc::SetHeight(double h) {
  if (std::fabs(h) <= 1e-6) return;
  TFPoint s = RotPt(StartAngle), e = RotPt(EndAngle);
  TFPoint m{(s.X + e.X) / 2, (s.Y + e.Y) / 2, (s.Z + e.Z) / 2};
  TFPoint nrm = GetNormalPt(s, e, m, h);
  TFPoint c;
  double r = 0;
  if (!GetCircleParams(s, e, nrm, c, r) || !(r < 3.4e38)) return;
  Point = c;
  SetRadius(r);
  double a1 = GetAngleByPoints(c, s, false, 1e-9), a2 = GetAngleByPoints(c, e, false, 1e-9);
  double a3 = GetAngleByPoints(c, nrm, false, 1e-9);
  if (a1 > a2) std::swap(a1, a2);
  if (!(a3 >= a1 && a3 <= a2)) std::swap(a1, a2);
  StartAngle = a1;
  EndAngle = a2;
}

double TciDXFEllipse::GetAxisAngle() const {
  if (RadPt.X == 0) return RadPt.Y >= 0 ? 90 : 270;
  return double(Degree(std::atan2(RadPt.Y, RadPt.X)));
}

void TciDXFEllipse::SetAxisAngle(double degrees) {
  Extended a;
  if (!ciModAngle(degrees, a, false)) return;
  double l = std::sqrt(RadPt.X * RadPt.X + RadPt.Y * RadPt.Y + RadPt.Z * RadPt.Z);
  if (!(l > 0)) return;
  double t = double(Radian(a));
  RadPt = {l * std::cos(t), l * std::sin(t), 0};
}

void TciDXFEllipse::Params(double& rx, double& ry, double& start, double& end, double& sinA,
                           double& cosA) const {
  TciDXFArc::Params(rx, ry, start, end, sinA, cosA);
  if (start < end && end >= 360) end = std::min(end, start + 360);
  ry = rx * Ratio;
  if (std::fabs(radius_) <= 1e-10) {
    sinA = 1;
    cosA = 0;
  } else {
    sinA = RadPt.Y / radius_;
    cosA = RadPt.X / radius_;
  }
}

void TciDXFEllipse::LoadedInternal(TciDXFConverter* conv) {
  if (InWorldCoords && IsExtruded()) {
    InWorldCoords = false;
    DoPreExtrusion(Point, GetExtrusion());
    DoPreExtrusion(RadPt, GetExtrusion());
  }
  radius_ = std::hypot(RadPt.X, RadPt.Y);
  TciDXFCircle::LoadedInternal(conv);
}

TciEntArcParams EntArc(const TciDXFArc* arc, const TciCADIterate& iterate) {
  TciEntArcParams r;
  if (!arc) return r;
  TFPoint ext = arc->GetExtrusion();
  if (!(ext.X == 0 && ext.Y == 0 && ext.Z == 1)) return r;
  const TFPoint c = arc->Point;
  double off[4][2];
  if (auto* el = dynamic_cast<const TciDXFEllipse*>(arc)) {
    TFPoint v = el->RadPt;
    if (v.X != 0 && v.Y != 0) return r;
    double k = el->Ratio;
    double o[4][2] = {{v.X, v.Y}, {-v.X, -v.Y}, {k * v.Y, k * v.X}, {-k * v.Y, -k * v.X}};
    std::copy(&o[0][0], &o[0][0] + 8, &off[0][0]);
  } else {
    double rr = arc->GetRadius();
    double o[4][2] = {{rr, 0}, {-rr, 0}, {0, rr}, {0, -rr}};
    std::copy(&o[0][0], &o[0][0] + 8, &off[0][0]);
  }
  for (auto& d : off) {
    TFPoint p{c.X + d[0], c.Y + d[1], c.Z};
    DoExtrusion(p, ext);
    r.Box = Union(r.Box, PointBox(FPointXMat(p, iterate.Matrix)));
  }
  if (arc->PolyPoints.empty()) return r;
  r.EndPoint = FPointXMat(arc->PolyPoints.back(), iterate.Matrix);
  r.StartPoint = FPointXMat(arc->PolyPoints.front(), iterate.Matrix);
  TciCADIterate copy = iterate;
  copy.ScaleX = copy.ScaleY = 0;
  DoScale2D(copy);
  if (copy.ScaleX == 0) return r;
  if ((ext.Z < 0) != (copy.ScaleX < 0)) std::swap(r.StartPoint, r.EndPoint);
  r.Centre = FPointXMat(c, iterate.Matrix);
  r.RadiusX = std::fabs(r.Box.Right - r.Box.Left) / 2;
  r.RadiusY = std::fabs(r.Box.Bottom - r.Box.Top) / 2;
  auto dir = [&](const TFPoint& p) {
    double a = std::atan2(p.Y - r.Centre.Y, p.X - r.Centre.X);
    return a < 0 ? a + 2 * M_PI : a;
  };
  r.StartAngle = dir(r.StartPoint);
  r.EndAngle = dir(r.EndPoint);
  r.Valid = true;
  return r;
}

}  // namespace cadlib
