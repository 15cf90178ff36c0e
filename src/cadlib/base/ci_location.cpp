#include "cadlib/base/ci_location.h"

#include <algorithm>
#include <cmath>

#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_typed_lists.h"

namespace cadlib {

TciPointClassify PointClassifyCoords(double px, double py, double ax, double ay, double bx, double by,
                                     double eps) {
  double abx = bx - ax, aby = by - ay;
  double len = std::sqrt(abx * abx + aby * aby);
  double t = eps != 0 ? eps : GetAccuracy(len);
  double s = abx * (py - ay) - aby * (px - ax);
  if (s > t) return pcLEFT;
  if (s < -t) return pcRIGHT;
  if (abx * (px - ax) < 0 || aby * (py - ay) < 0) return pcBEHIND;
  double ap = std::sqrt((px - ax) * (px - ax) + (py - ay) * (py - ay));
  if (eps != 0) {
    double d = len - ap;
    if (d < 0 && !IsRange(d, eps)) return pcBEYOND;
    if (IsRange(px - ax, eps) && IsRange(py - ay, eps)) return pcORIGIN;
    if (IsRange(bx - px, eps) && IsRange(by - py, eps)) return pcDESTINATION;
  } else {
    if (len < ap) return pcBEYOND;
    if (px == ax && py == ay) return pcORIGIN;
    if (px == bx && py == by) return pcDESTINATION;
  }
  return pcBETWEEN;
}
TciPointClassify PointClassify(const TFPoint& p, const TFPoint& a, const TFPoint& b, double eps) {
  return PointClassifyCoords(p.X, p.Y, a.X, a.Y, b.X, b.Y, eps);
}
TciPointClassify PointClassify2DPts(const TF2DPoint& p, const TF2DPoint& a, const TF2DPoint& b, double eps) {
  return PointClassifyCoords(p.X, p.Y, a.X, a.Y, b.X, b.Y, eps);
}

static bool InRange(double v, double lo, double hi, double e) {
  if (lo > hi) std::swap(lo, hi);
  return (v >= lo || std::fabs(v - lo) < e) && (v <= hi || std::fabs(hi - v) < e);
}
bool IsPointInF2DRect(const TF2DRect& r, const TF2DPoint& p, double eps) {
  return InRange(p.X, r.Left, r.Right, eps) && InRange(p.Y, r.Top, r.Bottom, eps);
}
bool IsPointInFRect2D(const TFRect& r, const TFPoint& p) {
  return InRange(p.X, r.Left, r.Right, 1e-9) && InRange(p.Y, r.Top, r.Bottom, 1e-9);
}
bool IsPointInFRect(const TFRect& r, const TFPoint& p) {
  return IsPointInFRect2D(r, p) && InRange(p.Z, r.Z1, r.Z2, 1e-9);
}
bool IsPointInRectI(const TRect& r, const TPoint& p) {
  return IsValInParamI(p.X, r.Left, r.Right) && IsValInParamI(p.Y, r.Top, r.Bottom);
}

bool IsPointOnLinePts(const TFPoint& a, const TFPoint& b, const TFPoint& p, double eps) {
  return PointClassify(a, b, p, eps) >= pcBEYOND;
}
bool IsPointOnLine(const TciLine& l, const TFPoint& p) { return IsPointOnLinePts(l.Point1, l.Point2, p, 0); }
bool IsPointOnLineI(const TPoint& a, const TPoint& b, const TPoint& p) {
  return IsPointOnLinePts(MakeFPointFromPoint(a), MakeFPointFromPoint(b), MakeFPointFromPoint(p), 0);
}
bool IsPointOnSegmentPts(const TFPoint& a, const TFPoint& b, const TFPoint& p, double eps) {
  return IsPointInFRect2D(MakeFRectByPoints(a, b), p) && IsPointOnLinePts(a, b, p, eps);
}
bool IsPointOnSegment(const TciLine& l, const TFPoint& p, double eps) {
  return IsPointOnSegmentPts(l.Point1, l.Point2, p, eps);
}
bool IsPointOnSegmentI(const TPoint& a, const TPoint& b, const TPoint& p) {
  return IsPointInRectI(GetBoxOfPointI(a, b), p) && IsPointOnLineI(a, b, p);
}
bool IsPointOnSegmentPts2D(const TF2DPoint& a, const TF2DPoint& b, const TF2DPoint& p, double eps) {
  return IsPointInF2DRect(MakeF2DRectByPoints(a, b), p, eps) && PointClassify2DPts(p, a, b, eps) >= pcBEYOND;
}
bool IsLineOnLine(const TciLine& l1, const TciLine& l2) {
  return IsParalleniarLines(l1, l2, 1e-6) && IsPointOnSegment(l1, l2.Point1, 1e-9) &&
         IsPointOnSegment(l1, l2.Point2, 1e-9);
}

bool IsPointInTriangle(const TFPoint& a, const TFPoint& b, const TFPoint& c, const TFPoint& p) {
  return ciIsZero(AreaOfTriangle(a, b, c) - (AreaOfTriangle(a, b, p) + AreaOfTriangle(a, c, p) + AreaOfTriangle(b, c, p)));
}
int IsPointInRectangle(const TFPoint* corners, const TFPoint& p, const TFRect* box) {
  TFPointList list;
  for (int i = 0; i < 4; ++i) list.Add(corners[i]);
  TFRect b = box ? *box : GetBoxOfPts2D(corners);
  int r = IsPointInPolyline(list, p, &b, 1e-9);
  return r == 2 ? 1 : r == 1 ? 2 : 0;
}
int IsPointInPolyline(const IciArrayFPoint& pts, const TFPoint& p, const TFRect* box, double eps) {
  int n = pts.GetFPointCount();
  if (n < 2) return 0;
  TFRect b;
  if (box) {
    b = *box;
  } else {
    b = cnstBadRect;
    for (int i = 0; i < n; ++i) ExpandFRect2D(b, pts.GetFPoint(i));
    b.Z1 = b.Z2 = 0;
  }
  if (!IsPointInFRect2D(b, p)) return 0;
  int parity = 0;
  for (int i = 0; i < n; ++i) {
    TFPoint a = pts.GetFPoint(i), e = pts.GetFPoint(i + 1 < n ? i + 1 : 0);
    switch (PointClassify(p, a, e, eps)) {
      case pcBETWEEN: case pcORIGIN: case pcDESTINATION: return 2;
      case pcLEFT: if (a.Y < p.Y && p.Y <= e.Y) parity ^= 1; break;
      case pcRIGHT: if (e.Y < p.Y && p.Y <= a.Y) parity ^= 1; break;
      default: break;
    }
  }
  return parity;
}

namespace {
class PFPointListView : public IciArrayFPoint {
 public:
  explicit PFPointListView(const TList* l) : l_(l) {}
  TFPoint GetFPoint(int i) const override { return *static_cast<const TFPoint*>(l_->Get(i)); }
  int GetFPointCount() const override { return l_->Count(); }
 private:
  const TList* l_;
};
const IciArrayFPoint* ContourView(const void* item) {
  auto* obj = static_cast<const TObject*>(item);
  if (!obj) return nullptr;
  if (IsClass(obj->ClassType(), TFPointList::StaticClass())) return static_cast<const TFPointList*>(obj);
  if (IsClass(obj->ClassType(), TF2DPointList::StaticClass())) return static_cast<const TF2DPointList*>(obj);
  return nullptr;
}
}  // namespace

bool IsPointInPolyline(const TList* list, const TFPoint& p, const TFRect* box, double eps) {
  if (!list || list->Count() < 3) return false;
  return IsPointInPolyline(PFPointListView(list), p, box, eps) == 1;
}
bool IsPointInPolyPolyline(const TList* contours, const TFPoint& p, const TList* boxes, double eps) {
  if (!contours) return false;
  int inside = 0;
  for (int i = 0; i < contours->Count(); ++i) {
    const IciArrayFPoint* v = ContourView(contours->Get(i));
    if (!v || v->GetFPointCount() <= 2) continue;
    const TFRect* b = boxes && i < boxes->Count() ? static_cast<const TFRect*>(boxes->Get(i)) : nullptr;
    if (IsPointInPolyline(*v, p, b, eps) == 1) ++inside;
  }
  return inside % 2 == 1;
}
int IsPointInPolyPolylineInt(const TList* contours, const TFPoint& p, double eps) {
  if (!contours) return 0;
  int best = 0;
  for (int i = 0; i < contours->Count(); ++i) {
    const IciArrayFPoint* v = ContourView(contours->Get(i));
    if (!v || v->GetFPointCount() <= 2) continue;
    int r = IsPointInPolyline(*v, p, nullptr, eps);
    if (r > best) best = r;
  }
  return best;
}

int IsCrossCoords(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                  TFPoint* cross, double e) {
  double d1x = x2 - x1, d1y = y2 - y1, d2x = x4 - x3, d2y = y4 - y3;
  double den = d1x * d2y - d2x * d1y;
  if (std::fabs(den) < e) return 0;
  int code = 1;
  double s = (d2x * (y1 - y3) - (x1 - x3) * d2y) / den;
  if (InRange(s, 0, 1, e)) {
    double t = (d1x * (y1 - y3) - (x1 - x3) * d1y) / den;
    if (InRange(t, 0, 1, e)) code = 2;
  }
  if (cross) *cross = {x1 + s * d1x, y1 + s * d1y, 0};
  return code;
}
int IsCrossLinesPts(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, const TFPoint& p4, TFPoint* c,
                    double eps) {
  return IsCrossCoords(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, c, eps);
}
bool IsCrossLines(const TciLine& l1, const TciLine& l2, TFPoint* c) {
  return IsCrossLinesPts(l1.Point1, l1.Point2, l2.Point1, l2.Point2, c, 1e-9) > 0;
}
bool IsCrossLines2D(const TF2DLine& l1, const TF2DLine& l2, TF2DPoint* c) {
  TFPoint x;
  bool r = IsCrossCoords(l1.Point1.X, l1.Point1.Y, l1.Point2.X, l1.Point2.Y, l2.Point1.X, l2.Point1.Y, l2.Point2.X,
                         l2.Point2.Y, &x, 1e-9) > 0;
  if (r && c) *c = {x.X, x.Y};
  return r;
}
bool IsCrossSegmentsPts(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, const TFPoint& p4, TFPoint* c) {
  return IsCrossLinesPts(p1, p2, p3, p4, c, 1e-9) == 2;
}
bool IsCrossSegments(const TciLine& l1, const TciLine& l2, TFPoint* c) {
  return IsCrossSegmentsPts(l1.Point1, l1.Point2, l2.Point1, l2.Point2, c);
}
bool IsCrossSegmentsPts2D(const TF2DPoint& p1, const TF2DPoint& p2, const TF2DPoint& p3, const TF2DPoint& p4,
                          TF2DPoint* c) {
  TFPoint x;
  bool r = IsCrossCoords(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, &x, 1e-9) == 2;
  if (r && c) *c = {x.X, x.Y};
  return r;
}
bool IsCrossSegments2D(const TF2DLine& l1, const TF2DLine& l2, TF2DPoint* c) {
  return IsCrossSegmentsPts2D(l1.Point1, l1.Point2, l2.Point1, l2.Point2, c);
}
int IsCrossPointsI(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, TPoint* cross) {
  TFPoint x;
  if (IsCrossCoords(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, &x, 1e-9) != 2) return 0;
  TPoint r{int32_t(std::nearbyint(x.X)), int32_t(std::nearbyint(x.Y))};
  if (cross) *cross = r;
  return IsPointInRectI(GetBoxOfPointI(p1, p2), r) && IsPointInRectI(GetBoxOfPointI(p3, p4), r) ? 2 : 1;
}

bool IsParalleniarLinesCoords(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                              double y4, double eps) {
  return std::fabs((x2 - x1) * (y4 - y3) - (x4 - x3) * (y2 - y1)) <= eps;
}
bool IsParalleniarLines(const TciLine& a, const TciLine& b, double eps) {
  return IsParalleniarLinesPts(a.Point1, a.Point2, b.Point1, b.Point2, eps);
}
bool IsParalleniarLinesPts(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, const TFPoint& p4, double eps) {
  return IsParalleniarLinesCoords(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, eps);
}
bool IsParalleniarLinesPts2D(const TF2DPoint& p1, const TF2DPoint& p2, const TF2DPoint& p3, const TF2DPoint& p4,
                             double eps) {
  return IsParalleniarLinesCoords(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, eps);
}
bool IsPerpendicularLinesCoords(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                double y4, double eps) {
  return std::fabs((x2 - x1) * (x4 - x3) + (y2 - y1) * (y4 - y3)) <= eps;
}
bool IsPerpendicularLinesPts(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, const TFPoint& p4,
                             double eps) {
  return IsPerpendicularLinesCoords(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, eps);
}
bool IsPerpendicularLinesPts2D(const TF2DPoint& p1, const TF2DPoint& p2, const TF2DPoint& p3, const TF2DPoint& p4,
                               double eps) {
  return IsPerpendicularLinesCoords(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y, eps);
}

bool IsSelfIntersectingPolyline(const IciArrayFPoint& pts) {
  int n = pts.GetFPointCount();
  for (int i = 0; i <= n - 2; ++i)
    for (int j = 0; j <= n - 2; ++j) {
      if (!(j < i - 1 || j > i + 1)) continue;
      TFPoint a = pts.GetFPoint(i), b = pts.GetFPoint(i + 1), c = pts.GetFPoint(j), d = pts.GetFPoint(j + 1);
      if (IsEqualFPoints(a, c, 1e-9) || IsEqualFPoints(a, d, 1e-9) || IsEqualFPoints(b, c, 1e-9) ||
          IsEqualFPoints(b, d, 1e-9))
        continue;
      if (IsCrossCoords(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y, nullptr, 1e-9) == 2) return true;
    }
  return false;
}
bool IsCrossPerpendicularLines(const TFPoint& a, const TFPoint& b, const TFPoint& p, TFPoint* f) {
  double ux = b.X - a.X, uy = b.Y - a.Y, u2 = ux * ux + uy * uy;
  if (ciIsZero(u2)) {
    bool r = IsEqualFPoints2D(a, p, 1e-9);
    if (r && f) *f = a;
    return r;
  }
  double wx = p.X - a.X, wy = p.Y - a.Y;
  bool r = ciIsZero((ux * wy - uy * wx) / u2);
  if (r && f) {
    // The foot of the perpendicular from p on the line.
    double t = (ux * wx + uy * wy) / u2;
    *f = {a.X + t * ux, a.Y + t * uy, 0};
  }
  return r;
}

namespace {
// Slope-form intersection; mode 1 point, 2 coincident, 0 none.
int SlopeCross(const TciLine& m, const TciLine& n, TFPoint& r) {
  r = {0, 0, 0};
  bool mv = IsEqual(m.Point1.X, m.Point2.X, 1e-9), nv = IsEqual(n.Point1.X, n.Point2.X, 1e-9);
  auto slope = [](const TciLine& l, Extended& k, Extended& b) {
    k = (Extended(l.Point2.Y) - l.Point1.Y) / (Extended(l.Point2.X) - l.Point1.X);
    b = l.Point1.Y - k * l.Point1.X;
  };
  Extended km = 0, bm = 0, kn = 0, bn = 0;
  if (mv) {
    if (nv) return IsEqual(n.Point1.X, m.Point1.X, 1e-9) ? 2 : 0;
    slope(n, kn, bn);
    r.X = m.Point2.X;
    r.Y = double(bn + kn * r.X);
    return 1;
  }
  slope(m, km, bm);
  if (nv) {
    r.X = n.Point1.X;
    r.Y = double(bm + km * r.X);
    return 1;
  }
  slope(n, kn, bn);
  if (IsEqual(kn, km, Extended(1e-9))) return IsEqual(bn, bm, Extended(1e-9)) ? 2 : 0;
  Extended x = (bn - bm) / (km - kn);
  r.X = double(x);
  r.Y = double(bm + km * x);
  return 1;
}
}  // namespace

TciLine GetIntresectingRectAndLine(const TFRect& rect, const TciLine& l, TIntersectionMode& mode) {
  TFRect r = rect;
  if (r.Top < r.Bottom) std::swap(r.Top, r.Bottom);
  const double big = MaxTciFloat();
  TciLine sides[4] = {{{r.Left, r.Top, 0}, {r.Left, r.Bottom, 0}},
                      {{r.Left, r.Bottom, 0}, {r.Right, r.Bottom, 0}},
                      {{r.Right, r.Bottom, 0}, {r.Right, r.Top, 0}},
                      {{r.Right, r.Top, 0}, {r.Left, r.Top, 0}}};
  TFPoint pts[4];
  for (int i = 0; i < 4; ++i) {
    TFPoint x;
    bool ok = SlopeCross(sides[i], l, x) == 1;
    if (ok) ok = (i % 2 == 0) ? (r.Bottom <= x.Y && x.Y <= r.Top) : (r.Left <= x.X && x.X <= r.Right);
    pts[i] = ok ? x : TFPoint{big, 0, 0};
  }
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < 3; ++i)
      if (pts[i].X > pts[i + 1].X) std::swap(pts[i], pts[i + 1]);
  TciLine res{pts[0], pts[1]};
  for (int i = 1; i <= 3; ++i) {
    res.Point2 = pts[i];
    if (std::fabs(pts[i].X - pts[0].X) >= 1e-6 || std::fabs(pts[i].Y - pts[0].Y) >= 1e-6) break;
  }
  if (res.Point1.X == big) mode = imNone;
  else if (res.Point2.X == big) mode = imPoint;
  else mode = imLine;
  return res;
}

}  // namespace cadlib
