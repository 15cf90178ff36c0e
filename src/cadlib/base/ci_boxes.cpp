#include "cadlib/base/ci_boxes.h"

#include <algorithm>
#include <cmath>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_typed_lists.h"

namespace cadlib {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void ExpandFRect(TFRect& b, const TFPoint& p) {
  b.Left = std::min(b.Left, p.X);
  b.Top = std::max(b.Top, p.Y);
  b.Z1 = std::min(b.Z1, p.Z);
  b.Right = std::max(b.Right, p.X);
  b.Bottom = std::min(b.Bottom, p.Y);
  b.Z2 = std::max(b.Z2, p.Z);
}
void ExpandFRect2D(TFRect& b, const TFPoint& p) {
  b.Left = std::min(b.Left, p.X);
  b.Top = std::max(b.Top, p.Y);
  b.Right = std::max(b.Right, p.X);
  b.Bottom = std::min(b.Bottom, p.Y);
}
void ExpandF2DRect(TF2DRect& b, const TF2DPoint& p) {
  b.Left = std::min(b.Left, p.X);
  b.Top = std::max(b.Top, p.Y);
  b.Right = std::max(b.Right, p.X);
  b.Bottom = std::min(b.Bottom, p.Y);
}
void ExpandRect(TRect& r, const TPoint& p) {
  r.Left = std::min(r.Left, p.X);
  r.Top = std::min(r.Top, p.Y);
  r.Right = std::max(r.Right, p.X);
  r.Bottom = std::max(r.Bottom, p.Y);
}
void ArcExpandFRect2D(TFRect& box, const TciArcR& arc, bool withEnds) {
  if (withEnds) {
    ExpandFRect2D(box, GetPointOnCircle(arc.Center, arc.Radius, arc.AngleS));
    ExpandFRect2D(box, GetPointOnCircle(arc.Center, arc.Radius, arc.AngleE));
  }
  for (double a : {0.0, 90.0, 180.0, 270.0})
    if (IsAngleInAnglesAP(arc, a)) ExpandFRect2D(box, GetPointOnCircle(arc.Center, arc.Radius, a));
}
void InflateFRect(TFRect& b, double dx, double dy, double dz) {
  b.Left -= dx;
  b.Right += dx;
  b.Top += dy;
  b.Bottom -= dy;
  b.Z1 -= dz;
  b.Z2 += dz;
}
void InflateFRect(TFRect& b, const TFPoint& d) { InflateFRect(b, d.X, d.Y, d.Z); }
void ciInflateRect(TRect& r, int32_t dx, int32_t dy) {
  r.Left = SubInt32(r.Left, dx);
  r.Top = SubInt32(r.Top, dy);
  r.Right = AddInt32(r.Right, dx);
  r.Bottom = AddInt32(r.Bottom, dy);
}
TRect ScaleRect(const TRect& r, double factor) {
  TRect c = r;
  int64_t w = int64_t(r.Right) - r.Left, h = int64_t(r.Bottom) - r.Top;
  if (factor != 1 && w != 0 && h != 0) {
    auto dx = int32_t(std::nearbyint(double(w) * (factor - 1) / 2));
    auto dy = int32_t(std::nearbyint(double(h) * (factor - 1) / 2));
    c.Left -= dx;
    c.Right += dx;
    c.Top -= dy;
    c.Bottom += dy;
  }
  return c;
}
bool IsBadRectF2D(const TF2DRect& r) { return !(r.Right >= r.Left && r.Top >= r.Bottom); }
bool IsRectEmptyF2D(const TF2DRect& r) { return IsBadRectF2D(r); }
bool IsBadRectI(const TRect& r) { return r.Right < r.Left || r.Bottom < r.Top; }
bool IsRectInRectF2D(const TF2DRect& a, const TF2DRect& b) {
  return a.Left >= b.Left && a.Right <= b.Right && a.Top <= b.Top && a.Bottom >= b.Bottom;
}
static int Cmp9(double a, double b) {
  double d = a - b;
  return d > 1e-9 ? 1 : d < -1e-9 ? -1 : 0;
}
int IntersectFRect2D(const TFRect& a, const TFRect& b) {
  if (!(Cmp9(a.Left, b.Right) <= 0 && Cmp9(a.Right, b.Left) >= 0 && Cmp9(a.Bottom, b.Top) <= 0 &&
        Cmp9(a.Top, b.Bottom) >= 0))
    return -1;
  if (Cmp9(a.Left, b.Left) <= 0 && Cmp9(a.Right, b.Right) >= 0 && Cmp9(a.Bottom, b.Bottom) <= 0 &&
      Cmp9(a.Top, b.Top) >= 0)
    return 1;
  return 0;
}
bool IntersectRectF2D(const TF2DRect& a, const TF2DRect& b, TF2DRect* r) {
  TF2DRect x{std::max(a.Left, b.Left), std::min(a.Top, b.Top), std::min(a.Right, b.Right),
             std::max(a.Bottom, b.Bottom)};
  if (r) *r = x;
  return !IsBadRectF2D(x);
}
bool IntersectBox(const TFRect& box, const TFPoint& p1, const TFPoint& p2) {
  for (int i = 0; i < 4; ++i) {
    TciLine s = GetLineOfFRect(box, i);
    if (IsCrossSegmentsPts(p1, p2, s.Point1, s.Point2, nullptr)) return true;
  }
  return false;
}
bool IntersectBox(const TFRect& box, const TFPoint& center, double radius, double start, double end) {
  for (int i = 0; i < 4; ++i)
    if (IsCrossArcAndSegmentCR(center, radius, start, end, GetLineOfFRect(box, i), nullptr, nullptr) > 0)
      return true;
  return false;
}
bool IntersectBox(const TFRect& box, const IciArrayFPoint& pts, bool closed) {
  int n = pts.GetFPointCount();
  for (int i = 0; i + 1 < n; ++i)
    if (IntersectBox(box, pts.GetFPoint(i), pts.GetFPoint(i + 1))) return true;
  if (closed && n > 2) return IntersectBox(box, pts.GetFPoint(n - 1), pts.GetFPoint(0));
  return false;
}
int IsRectIntersectPolyPolygon(const TFRect& box, const TList* polygons) {
  if (!polygons) return 0;
  const TFPoint c[4] = {{box.Left, box.Top, 0}, {box.Right, box.Top, 0}, {box.Right, box.Bottom, 0},
                        {box.Left, box.Bottom, 0}};
  for (int k = 0; k < polygons->Count(); ++k) {
    auto* obj = static_cast<const TObject*>(polygons->Get(k));
    const IciArrayFPoint* v = nullptr;
    if (obj && IsClass(obj->ClassType(), TFPointList::StaticClass())) v = static_cast<const TFPointList*>(obj);
    else if (obj && IsClass(obj->ClassType(), TF2DPointList::StaticClass())) v = static_cast<const TF2DPointList*>(obj);
    if (!v) continue;
    for (int i = 0; i + 1 < v->GetFPointCount(); ++i) {
      TFPoint a = v->GetFPoint(i), b = v->GetFPoint(i + 1);
      for (int e = 0; e < 4; ++e) {
        const TFPoint& s = c[e];
        const TFPoint& t = c[(e + 1) % 4];
        if (IsCrossCoords(a.X, a.Y, b.X, b.Y, s.X, s.Y, t.X, t.Y, nullptr, 1e-9) == 2) return 2;
      }
    }
    bool all = true;
    for (const auto& p : c)
      if (IsPointInPolyline(*v, p, nullptr, 0) <= 0) all = false;
    if (all) return 1;
  }
  return 0;
}

TFPoint PointCrossedPerpendicularLines(const TFPoint& l1, const TFPoint& l2, const TFPoint& p) {
  if (IsEqual(l1.X, l2.X, 1e-9)) return {l1.X, p.Y, l1.Z};
  double k = (l2.Y - l1.Y) / (l2.X - l1.X);
  double b = l1.Y - l1.X * k;
  double x = (-k * b + k * p.Y + p.X) / (k * k + 1);
  return {x, b + k * x, p.Z};
}
bool PointCrossedPerpendicularSegments(const TciLine& line, const TFPoint& p, TFPoint* r) {
  TFPoint f = PointCrossedPerpendicularLines(line.Point1, line.Point2, p);
  TciLine b = GetBoxOfLine2D(line);
  bool in = IsPointInFRect2D(MakeFRectByPoints(b.Point1, b.Point2), f);
  if (r) *r = f;
  return in;
}
TciLine PerpendicularLine(const TciLine& line, const TFPoint& p) {
  double len = DistanceFPoint(line.Point1, line.Point2, 1e-9);
  if (len < 1e-9) len = 3.4e38;
  double a = GetAngleByPoints(line.Point1, line.Point2, true);
  return {p, {p.X + std::sin(a) * len, p.Y - std::cos(a) * len, p.Z}};
}
TFPoint MirrorFPointOfLine(const TFPoint& p, const TFPoint& l1, const TFPoint& l2) {
  TFPoint f = PointCrossedPerpendicularLines(l1, l2, p);
  if (IsEqualFPoints(f, p, 1e-9)) return f;
  return {2 * f.X - p.X, 2 * f.Y - p.Y, p.Z};
}
TFPoint ScaleFPointOfLine(const TFPoint& p, const TFPoint& c, double k) {
  if (k <= 1e-9) return p;
  return {c.X + k * (p.X - c.X), c.Y + k * (p.Y - c.Y), c.Z + k * (p.Z - c.Z)};
}
TciPointClassify PointClassifyEx(const TciLine& l, const TFPoint& p) { return PointClassify(p, l.Point1, l.Point2, 0); }
TciPointClassify F2DPointClassify(const TF2DPoint& p, const TF2DPoint& a, const TF2DPoint& b) {
  return PointClassify(MakeFPointFrom2D(p), MakeFPointFrom2D(a), MakeFPointFrom2D(b), 0);
}
TciPointClassify PointClassifyByArc(const TciArcR& arc, const TFPoint& p) {
  if (IsEqualFPoints2D(p, GetPointOnCircle(arc.Center, arc.Radius, arc.AngleS), 1e-9)) return pcORIGIN;
  if (IsEqualFPoints2D(p, GetPointOnCircle(arc.Center, arc.Radius, arc.AngleE), 1e-9)) return pcDESTINATION;
  double d = DistanceFPoint2D(arc.Center, p);
  if (IsEqual(d, arc.Radius, 1e-9)) {
    double a = GetAngleByPoints(arc.Center, p);
    if (IsAngleInAnglesAP(arc, a)) return pcBETWEEN;
    return IsAngleInAngles(a, 0, arc.AngleS) ? pcBEYOND : pcBETWEEN;
  }
  return arc.Radius >= d ? pcRIGHT : pcLEFT;
}
void CheckMinValueFPoint2D(TFPoint& s, double m) {
  if (s.X != 0 && s.Y != 0) {
    if (s.X > s.Y) {
      if (s.Y < m) s = {s.X * m / s.Y, m, s.Z};
    } else if (s.X < m) {
      s = {m, s.Y * m / s.X, s.Z};
    }
  } else {
    s.X = m;
    s.Y = m;
  }
}
int IndexOfPts2D(const TFPoint* four, const TFPoint& p) {
  for (int i = 0; i < 4; ++i)
    if (IsEqualFPoints2D(four[i], p, 1e-9)) return i;
  return -1;
}
int IndexOfPoint(const TList* list, const TFPoint& p, TciPointIndexComparer cmp) {
  if (!list || !cmp) return -1;
  for (int i = 0; i < list->Count(); ++i)
    if (cmp(p, list->Get(i)) == 0) return i;
  return -1;
}
bool SetAnglesCorrect(double& start, double& end, double angle, bool normalise) {
  bool r = false;
  if (start > end) {
    std::swap(start, end);
    r = true;
  }
  if (angle < start || angle > end) {
    std::swap(start, end);
    r = !r;
  }
  if (normalise) {
    if (start > end) start -= std::nearbyint(start / 360) * 360;
    if (end < start) end += 360;
  }
  return r;
}
void SetAnglesByPoints(const TFPoint& c, const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, bool normalise,
                       double& start, double& end) {
  start = GetAngleByPoints(c, p1);
  end = GetAngleByPoints(c, p2);
  SetAnglesCorrect(start, end, GetAngleByPoints(c, p3), normalise);
}
TciLine TrimmingLinePts(const TciLine& line, const TFPoint* q, const TciLine*) {
  TciLine r = line;
  TFRect b = GetBoxOfPts2D(q);
  int n = 0;
  for (int j = 0; j < 4 && n < 2; ++j) {
    TFPoint x;
    if (!IsCrossSegmentsPts(r.Point1, r.Point2, q[j], q[(j + 1) % 4], &x)) continue;
    if (IsEqualFPoints(x, r.Point1, 1e-9) || IsEqualFPoints(x, r.Point2, 1e-9)) continue;
    if (IsPointInRectangle(q, r.Point1, &b) > 0) r.Point2 = x;
    else r.Point1 = x;
    ++n;
  }
  return r;
}
void TrimmingLineRect(TPoint& p1, TPoint& p2, const TRect& r) {
  const TFPoint q[4] = {{double(r.Left), double(r.Top), 0}, {double(r.Right), double(r.Top), 0},
                        {double(r.Right), double(r.Bottom), 0}, {double(r.Left), double(r.Bottom), 0}};
  TciLine l = TrimmingLinePts({MakeFPointFromPoint(p1), MakeFPointFromPoint(p2)}, q);
  p1 = {int32_t(std::nearbyint(l.Point1.X)), int32_t(std::nearbyint(l.Point1.Y))};
  p2 = {int32_t(std::nearbyint(l.Point2.X)), int32_t(std::nearbyint(l.Point2.Y))};
}

// ---- areas ----
double AreaOfTriangleEx(Extended a, Extended b, Extended c) {
  Extended s = (a + b + c) / 2;
  return ciSqrt(s * (s - a) * (s - b) * (s - c));
}
double AreaOfTriangle(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3) {
  return AreaOfTriangleEx(DistanceFPoint2D(p1, p2), DistanceFPoint2D(p2, p3), DistanceFPoint2D(p3, p1));
}
double GetAreaOfList(const IciArrayFPoint& pts) {
  int n = pts.GetFPointCount();
  if (n - 1 <= 1) return 0;
  Extended sum = 0;
  for (int i = 0; i < n; ++i) {
    TFPoint p = pts.GetFPoint(i), q = pts.GetFPoint(i == 0 ? n - 1 : i - 1);
    sum += (Extended(p.X) + q.X) * (Extended(p.Y) - q.Y);
  }
  return double(std::fabs(sum) / 2);
}
namespace {
class GetterView : public IciArrayFPoint {
 public:
  GetterView(const TList* l, TciObjProcGetFPointItem g) : l_(l), g_(g) {}
  TFPoint GetFPoint(int i) const override { return g_(l_->Get(i)); }
  int GetFPointCount() const override { return l_->Count(); }
 private:
  const TList* l_;
  TciObjProcGetFPointItem g_;
};
TFPoint DerefFPoint(const void* item) { return *static_cast<const TFPoint*>(item); }
}  // namespace
double GetAreaOfList(const TList* list, TciObjProcGetFPointItem getter) {
  if (!list || list->Count() == 0 || !getter) return 0;
  return GetAreaOfList(GetterView(list, getter));
}
double GetAreaOfCircle(double r) { return r * r * kPi; }
double GetAreaOfArc(const TciArcR& arc) {
  TciArcR a = NormalizeArcAngels(arc);
  if (a.AngleS > a.AngleE) a.AngleE += 360;
  double sweep = std::fabs(a.AngleE - a.AngleS);
  double sector = arc.Radius * arc.Radius * (sweep * kPi / 180) / 2;
  double tri = AreaOfTriangle(arc.Center, GetPointOnCircle(arc.Center, arc.Radius, arc.AngleS),
                              GetPointOnCircle(arc.Center, arc.Radius, arc.AngleE));
  return sweep <= 180 ? sector - tri : sector + tri;
}
double GetPerimeterOfList(const IciArrayFPoint& pts, bool closed) {
  int n = pts.GetFPointCount();
  double s = 0;
  for (int i = 1; i < n; ++i) s += DistanceFPoint(pts.GetFPoint(i - 1), pts.GetFPoint(i), 1e-9);
  if (closed && n > 2) s += DistanceFPoint(pts.GetFPoint(n - 1), pts.GetFPoint(0), 1e-9);
  return s;
}
double GetPerimeterOfList(const TList* list, bool closed, TciObjProcGetFPointItem getter) {
  if (!list || list->Count() < 2 || !getter) return 0;
  return GetPerimeterOfList(GetterView(list, getter), closed);
}
double GetDistanceOfNearestPointByPointList(const TList* list, const TFPoint& p, TFPoint& nearest) {
  if (!list || list->Count() == 0) return 0;
  double best = 0;
  for (int i = 0; i < list->Count(); ++i) {
    TFPoint q = DerefFPoint(list->Get(i));
    double d = DistanceFPoint(p, q, 1e-9);
    if (i == 0 || d < best) {
      best = d;
      nearest = q;
    }
  }
  return best;
}

// ---- boxes ----
TciLine GetBoxOfLine2D(const TciLine& l) {
  return {{std::min(l.Point1.X, l.Point2.X), std::max(l.Point1.Y, l.Point2.Y), 0},
          {std::max(l.Point1.X, l.Point2.X), std::min(l.Point1.Y, l.Point2.Y), 0}};
}
TciLine GetBoxOfLine(const TciLine& l) {
  TciLine r = GetBoxOfLine2D(l);
  r.Point1.Z = l.Point1.Z;
  r.Point2.Z = l.Point2.Z;
  return r;
}
TF2DLine GetBoxOf2DLine(const TF2DLine& l) {
  return {{std::min(l.Point1.X, l.Point2.X), std::max(l.Point1.Y, l.Point2.Y)},
          {std::max(l.Point1.X, l.Point2.X), std::min(l.Point1.Y, l.Point2.Y)}};
}
TRect GetBoxOfPointI(const TPoint& a, const TPoint& b) {
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}
TFRect GetBoxOfPts2D(const TFPoint* four) {
  TFRect r = MakeFRectByPoints(four[0], four[0]);
  for (int i = 1; i < 4; ++i) ExpandFRect2D(r, four[i]);
  r.Z1 = r.Z2 = 0;
  return r;
}
TFRect GetBoxOfFPoints(const IciArrayFPoint* pts) {
  TFRect r = cnstBadRect;
  if (!pts) return r;
  for (int i = 0; i < pts->GetFPointCount(); ++i) ExpandFRect(r, pts->GetFPoint(i));
  return r;
}
TFRect GetBoxOfArcs2D(const TciArcsParams& params) {
  TFRect r = cnstBadRect;
  TciArcR a[2];
  MakeArcs(params, a[0], a[1]);
  for (const auto& arc : a) ArcExpandFRect2D(r, arc, true);
  return r;
}
TRect GetBoxOfF2Rect(const TF2DRect& r) {
  TRect x{int32_t(std::nearbyint(r.Left)), int32_t(std::nearbyint(r.Top)), int32_t(std::nearbyint(r.Right)),
          int32_t(std::nearbyint(r.Bottom))};
  if (r.Left > r.Right) std::swap(x.Left, x.Right);
  if (r.Top > r.Bottom) std::swap(x.Top, x.Bottom);
  return x;
}
TFRect GetRealBox(const TFRect& box, const TFMatrix& m) {
  TFRect r = box;
  TransRectCorners(r, m);
  return r;
}
TF2DPoint GetSizeFRect(const TFRect& r) { return {std::fabs(r.Right - r.Left), std::fabs(r.Top - r.Bottom)}; }
bool GetLandScale(double w, double h) { return w >= h; }
bool GetLandScale(const TF2DPoint& s) { return GetLandScale(s.X, s.Y); }
TciLine GetLineOfFRect(const TFRect& r, int side) {
  switch (side) {
    case 0: return {{r.Left, r.Top, r.Z1}, {r.Right, r.Top, r.Z1}};
    case 1: return {{r.Right, r.Top, r.Z1}, {r.Right, r.Bottom, r.Z2}};
    case 2: return {{r.Right, r.Bottom, r.Z2}, {r.Left, r.Bottom, r.Z2}};
    default: return {{r.Left, r.Bottom, r.Z2}, {r.Left, r.Top, r.Z1}};
  }
}
// Area of a boundary item containing p (1.7e308 when it does not qualify).
static double BoundaryArea(const void* item, const TFPoint* p) {
  auto* obj = static_cast<const TObject*>(item);
  if (!obj) return 1.7e308;
  if (IsClass(obj->ClassType(), TList::StaticClass())) {
    auto* l = static_cast<const TList*>(obj);
    if (p && !IsPointInPolyline(l, *p, nullptr, 0)) return 1.7e308;
    return GetAreaOfList(l, DerefFPoint);
  }
  if (IsClass(obj->ClassType(), TFPointList::StaticClass())) {
    auto* l = static_cast<const TFPointList*>(obj);
    if (p && IsPointInPolyline(*l, *p, nullptr, 0) != 1) return 1.7e308;
    return GetAreaOfList(*l);
  }
  return 1.7e308;
}
int GetMinBoundaryCustom(const TList* list, const TFPoint* p, double& area) {
  area = 1.7e308;
  int result = -1;
  if (!list) return result;
  for (int i = 0; i < list->Count(); ++i) {
    double a = BoundaryArea(list->Get(i), p);
    if (a < area) {
      area = a;
      result = i;
    }
  }
  return result;
}
void* GetMinBoundary(const TList* list, const TFPoint* p, double& area) {
  int i = GetMinBoundaryCustom(list, p, area);
  return i >= 0 ? list->Get(i) : nullptr;
}
double GetCADPixelSize(const TFMatrix& m, double pixelSize) {
  double mx = 0;
  for (int j = 0; j < 3; ++j) mx = std::max(mx, std::fabs(m.M[0][j] + m.M[1][j] + m.M[2][j]));
  return mx == 0 ? std::fabs(pixelSize) : std::fabs(pixelSize / mx);
}
bool IsScaled(const TFPoint& s) { return s.X != 1 || s.Y != 1 || s.Z != 1; }
void CheckValueExtents(double& v) {
  if (std::isnan(v) || v > 1e99) v = 1e99;
  else if (v < -1e99) v = -1e99;
}

}  // namespace cadlib
