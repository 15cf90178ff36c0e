#include "cadlib/base/ci_curve_points.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_predicates.h"

namespace cadlib {

namespace {

constexpr double kQuality[7] = {1.0, 0.000001, 0.005, 0.1, 1.0, 5.0, 10.0};
constexpr Extended kPiL = 3.141592653589793238462643383279502884L;

void StartEndAngles(Extended a1, Extended a2, Extended& s, Extended& e) {
  s = a1;
  e = a2;
  if (a1 > a2) s = a1 - 360 * std::nearbyint(a1 / 360);
  if (s > e) e += 360;
  s *= kPiL / 180;
  e *= kPiL / 180;
}

// Cox-de Boor over the knots; degree-0 intervals are half-open and a zero
// denominator makes its term 0.
double Normalize(int d, int k, double t, const TciSingleList& u) {
  auto knot = [&](int i) { return double(u.GetItem(i)); };
  if (k < 0 || k + d + 1 >= u.Count()) return 0;
  if (d == 0) return (knot(k) <= t && t < knot(k + 1)) ? 1 : 0;
  double r = 0;
  double d1 = knot(k + d) - knot(k);
  if (d1 != 0) r += (t - knot(k)) / d1 * Normalize(d - 1, k, t, u);
  double d2 = knot(k + d + 1) - knot(k + 1);
  if (d2 != 0) r += (knot(k + d + 1) - t) / d2 * Normalize(d - 1, k + 1, t, u);
  return r;
}

// The p + 1 basis values of the span at t (degree at most 9).
void CalculateBSplineBasis(const TciSingleList& knots, int p, int span, double t, double* out) {
  double T[10][10] = {};
  auto u = [&](int i) { return (i >= 0 && i < knots.Count()) ? double(knots.GetItem(i)) : 0.0; };
  T[0][0] = 1;
  for (int j = 1; j <= p; ++j) {
    for (int k = 0; k <= j; ++k) {
      double v = 0;
      if (k >= 1) {
        double den = u(span + k) - u(span - j + k);
        if (den != 0) v += (t - u(span - j + k)) / den * T[j - 1][k - 1];
      }
      if (k <= j - 1) {
        double den = u(span + k + 1) - u(span - j + k + 1);
        if (den != 0) v += (u(span + k + 1) - t) / den * T[j - 1][k];
      }
      T[j][k] = v;
    }
  }
  for (int k = 0; k <= p; ++k) out[k] = T[p][k];
}

// The knot span of a parameter: the last non-empty interval
// knots[n] .. knots[n + 1] (n from 1 on) that holds it, 0 when none does.
// The points of a curve come in parameter order, so the search goes on
// from the span found last: for a non-decreasing knot vector it moves a
// step or two, where a search from the end would walk the whole vector
// for every point. Other knot vectors are searched from the end.
class TKnotSpans {
 public:
  explicit TKnotSpans(const TciSingleList& knots) : knots_(knots) {
    for (int n = 0; n + 1 < knots.Count(); ++n)
      if (!(Knot(n) <= Knot(n + 1))) {
        sorted_ = false;
        return;
      }
    for (int n = 1; n + 1 < knots.Count(); ++n)
      if (Knot(n) < Knot(n + 1)) starts_.push_back(n);
  }
  int Find(double t) {
    if (!sorted_) {
      for (int n = knots_.Count() - 2; n >= 1; --n)
        if (Knot(n) < Knot(n + 1) && Knot(n) <= t && t <= Knot(n + 1)) return n;
      return 0;
    }
    if (starts_.empty()) return 0;
    // The last interval starting at or before t; its starts increase.
    while (at_ + 1 < starts_.size() && Knot(starts_[at_ + 1]) <= t) ++at_;
    while (at_ > 0 && !(Knot(starts_[at_]) <= t)) --at_;
    const int n = starts_[at_];
    return Knot(n) <= t && t <= Knot(n + 1) ? n : 0;
  }

 private:
  double Knot(int i) const { return knots_.GetItem(i); }
  const TciSingleList& knots_;
  bool sorted_ = true;
  std::vector<int> starts_;
  std::size_t at_ = 0;
};

bool CalculateBSplinePoints(const IciArrayFPoint& controls, const TciSingleList& knots,
                            const TciSingleList* weights, int p, double t, TKnotSpans& spans, TFPoint& out) {
  int span = spans.Find(t);
  if (span < p) span = p;
  std::vector<TFPoint> q(std::size_t(p) + 1);
  for (int k = 0; k <= p; ++k) {
    int index = span - p + k;
    if (index >= controls.GetFPointCount()) return false;
    q[std::size_t(k)] = controls.GetFPoint(index);
    if (weights && index >= 0 && index < weights->Count()) {
      double w = weights->GetItem(index);
      q[std::size_t(k)] = {q[std::size_t(k)].X * w, q[std::size_t(k)].Y * w, q[std::size_t(k)].Z * w};
    }
  }
  double nb[10];
  CalculateBSplineBasis(knots, p, span, t, nb);
  TFPoint r{};
  for (int k = 0; k <= p; ++k) {
    r.X += nb[k] * q[std::size_t(k)].X;
    r.Y += nb[k] * q[std::size_t(k)].Y;
    r.Z += nb[k] * q[std::size_t(k)].Z;
  }
  if (weights) {
    double w = 0;
    for (int k = 0; k <= p; ++k) {
      int index = span - p + k;
      if (index >= 0 && index < weights->Count()) w += weights->GetItem(index) * nb[k];
    }
    if (!ciIsZero(w)) r = {r.X / w, r.Y / w, r.Z / w};
  }
  out = r;
  return true;
}

// The arc of a bulge segment and its points handed to `add` in order: P1,
// parts - 1 inner points, P2 (the ends exactly the given points). The
// inner points step round the centre by a rotation (one sine and cosine
// per arc, not per point); each step's rounding adds up along the arc, so
// an arc whose radius is large beside its chord (a nearly flat bulge, where
// that sum would grow with the radius) takes each point's angle anew.
template <class Add>
TciArcR BulgeArcPoints(const TFPoint& p1, const TFPoint& p2, double b, uint32_t parts, Add add) {
  TciArcR arc{};
  double mx = (p1.X + p2.X) / 2, my = (p1.Y + p2.Y) / 2;
  double dx = p1.X - mx, dy = p1.Y - my;
  if (BulgeIsChord(p1, p2, b)) {
    // No arc to tell from its chord: the segment is a line (no radius).
    add(p1);
    add(p2);
    return arc;
  }
  double hx = mx - b * dy, hy = my + b * dx;
  double m = (1 - b * b) / 2 / b;
  double cx = mx + dy * m, cy = my - dx * m;
  double r = std::hypot(hx - cx, hy - cy);
  const double twoPi = 2 * double(kPiL);
  double a1 = std::atan2(p1.Y - cy, p1.X - cx), a2 = std::atan2(p2.Y - cy, p2.X - cx);
  if (a1 < 0) a1 += twoPi;
  if (a2 < 0) a2 += twoPi;
  if (b > 0 && a1 > a2) a1 -= twoPi;
  if (b < 0 && a1 < a2) a2 -= twoPi;
  arc.Center = {cx, cy, p1.Z};
  arc.Radius = r;
  arc.AngleS = a2 * 180 / double(kPiL);
  arc.AngleE = a1 * 180 / double(kPiL);
  if (arc.AngleS > arc.AngleE) std::swap(arc.AngleS, arc.AngleE);
  if (parts == 0) return arc;  // the arc alone
  add(p1);
  const double dz = p2.Z - p1.Z;
  if (r <= 1000 * std::hypot(dx, dy)) {
    const double step = (a2 - a1) / parts;
    const double cs = std::cos(step), sn = std::sin(step);
    double x = r * std::cos(a1), y = r * std::sin(a1);
    for (uint32_t k = 1; k < parts; ++k) {
      const double nx = x * cs - y * sn;
      y = x * sn + y * cs;
      x = nx;
      add(TFPoint{cx + x, cy + y, p1.Z + k * dz / parts});
    }
  } else {
    for (uint32_t k = 1; k < parts; ++k) {
      double a = a1 + k * (a2 - a1) / parts;
      add(TFPoint{cx + r * std::cos(a), cy + r * std::sin(a), p1.Z + k * dz / parts});
    }
  }
  add(p2);
  return arc;
}

}  // namespace

TciGeneratorShapeEdge::TciGeneratorShapeEdge() {
  SetNumberCirclePart(48);
  SetNumberSplinePart(24);
  SetQualityApproximation(0);
}

void TciGeneratorShapeEdge::SetQualityApproximation(uint32_t level) {
  quality_ = level > 6 ? 6 : level;
  SetQualityParams();
}

void TciGeneratorShapeEdge::SetQualityParams() {
  double q = kQuality[quality_];
  maxDepth_ = 16;
  flatness_ = 0.5 / (q * q);
  straightness_ = 4 / q;
}

void TciGeneratorShapeEdge::SetBaseList(TciBaseList* list) {
  target_ = list;
  add_ = nullptr;
  kind_ = list ? list->GetListType() : 0;
}

void TciGeneratorShapeEdge::SetListAndProc(TList* list, TciAddPointProc add, TciMakePointProc make) {
  target_ = list;
  add_ = add;
  make_ = make;
  kind_ = list ? ltList : 0;
}

bool TciGeneratorShapeEdge::CheckParams() const {
  if (!target_) return false;
  if (kind_ == ltList) return add_ || make_;
  return kind_ == ltFPoint || kind_ == ltF2DPoint || kind_ == ltDouble;
}

void TciGeneratorShapeEdge::AddPoint(const TFPoint& p) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  AddPointLocked(p);
}

void TciGeneratorShapeEdge::AddPointLocked(const TFPoint& p) {
  if (!target_) return;
  switch (kind_) {
    case ltList: {
      auto* list = static_cast<TList*>(target_);
      if (make_) list->Add(make_(p.X, p.Y, p.Z));
      else if (add_) add_(list, p);
      break;
    }
    case ltFPoint: static_cast<TFPointList*>(target_)->Add(p); break;
    case ltF2DPoint: static_cast<TF2DPointList*>(target_)->Add(TF2DPoint{p.X, p.Y}); break;
    case ltDouble: {
      auto* list = static_cast<TciDoubleList*>(target_);
      list->Add(p.X);
      list->Add(p.Y);
      list->Add(p.Z);
      break;
    }
    default: break;
  }
}

void TciGeneratorShapeEdge::GenerateEllipticCurve(Extended cx, Extended cy, Extended cz,
                                                  Extended rx, Extended ry, Extended a1,
                                                  Extended a2, Extended sinRot, Extended cosRot) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Extended s, e;
  StartEndAngles(a1, a2, s, e);
  Extended step = (e - s) / circleParts_;
  for (uint32_t i = 0; i <= circleParts_; ++i) {
    Extended t = s + i * step;
    Extended u = rx * std::cos(t), v = ry * std::sin(t);
    AddPoint(TFPoint{double(cx + u * cosRot - v * sinRot), double(cy + u * sinRot + v * cosRot),
                     double(cz)});
  }
}

void TciGeneratorShapeEdge::CreateCircularArc(const TFPoint& c, double r, double a1, double a2) {
  if (!CheckParams()) return;
  GenerateEllipticCurve(c.X, c.Y, c.Z, r, r, a1, a2, 0, 1);
}

void TciGeneratorShapeEdge::CreateEllipticArc(const TFPoint& c, const TFPoint& major, double ratio,
                                              double a1, double a2) {
  if (!CheckParams()) return;
  Extended l = DistanceVector(major.X, major.Y, 0);
  Extended cosR = 0, sinR = 1;
  if (!ciIsZero(double(l))) {
    cosR = major.X / l;
    sinR = major.Y / l;
  }
  GenerateEllipticCurve(c.X, c.Y, c.Z, l, l * ratio, a1, a2, sinR, cosR);
}

void TciGeneratorShapeEdge::CreateEllipticArcByPoints(const TFPoint& c, const TFPoint& p1,
                                                      const TFPoint& p2, const TFPoint* start,
                                                      const TFPoint* end) {
  double ratio = 0;
  TFPoint major;
  if (!SetRatioAndMajorPointByPoints(c, p1, p2, ratio, major)) return;
  double a1 = start ? GetAngleParam(c, major, ratio, *start, false) : 0;
  double a2 = end ? GetAngleParam(c, major, ratio, *end, false) : 360;
  CreateEllipticArc(c, major, ratio, a1, a2);
}

TciArcR TciGeneratorShapeEdge::CreateBulgesArc(const TFPoint& p1, const TFPoint& p2, double b) {
  if (kind_ == 0) return BulgeArcPoints(p1, p2, b, 0, [](const TFPoint&) {});
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return BulgeArcPoints(p1, p2, b, circleParts_, [this](const TFPoint& p) { AddPointLocked(p); });
}

TciArcR BulgeArcPoints(const TFPoint& p1, const TFPoint& p2, double bulge, uint32_t parts,
                       std::vector<TFPoint>& out) {
  parts = TciGeneratorShapeEdge::GetNumberPart(parts);
  // Room at once, growing as the list would (a caller appending arc after
  // arc to one list must not pay a new block per arc); the points are
  // written in place and the list cut to the ones made.
  const std::size_t at = out.size(), need = at + parts + 1;
  if (out.capacity() < need) out.reserve(std::max(need, 2 * out.capacity()));
  out.resize(need);
  TFPoint* to = out.data() + at;
  const TciArcR arc = BulgeArcPoints(p1, p2, bulge, parts, [&to](const TFPoint& p) { *to++ = p; });
  out.resize(std::size_t(to - out.data()));
  return arc;
}

void TciGeneratorShapeEdge::CreateBSpline(const IciArrayFPoint& controls, const TciSingleList& knots,
                                          const TciSingleList* weights, int degree) {
  // A rational cubic takes this road too: the cubic one has no weights.
  if ((degree == 3 && !weights) || degree >= 10 || degree < 1) return;
  GenerateBSpline(controls, knots, weights, degree);
}

void TciGeneratorShapeEdge::GenerateBSpline(const IciArrayFPoint& controls, const TciSingleList& knots,
                                            const TciSingleList* weights, int degree) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  bool failed = false;
  TKnotSpans spans(knots);
  for (int i = 0; i + 1 < knots.Count(); ++i) {
    double t0 = knots.GetItem(i);
    double step = (double(knots.GetItem(i + 1)) - t0) / splineParts_;
    if (step == 0) continue;
    for (uint32_t j = 0; j <= splineParts_; ++j) {
      // The last sample is the interval's end knot itself: t0 + parts *
      // step may round past it, and past the last knot no span holds t.
      const double t = j == splineParts_ ? double(knots.GetItem(i + 1)) : t0 + j * step;
      TFPoint p;
      if (CalculateBSplinePoints(controls, knots, weights, degree, t, spans, p)) AddPoint(p);
      else failed = true;
    }
  }
  if (failed && controls.GetFPointCount() > 1)
    AddPoint(controls.GetFPoint(controls.GetFPointCount() - 1));
}

void TciGeneratorShapeEdge::CreateSplineByKnots(const IciArrayFPoint& controls,
                                                TciSingleList& knots, double stepFactor) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  int n = controls.GetFPointCount();
  if (n == 0) return;
  while (knots.Count() - n < 4) knots.Add(knots.Count() ? knots.GetLast() : 0.0f);
  AddPoint(controls.GetFPoint(0));
  if (n > 3 && stepFactor > 0) {
    for (int i = 3; i <= n - 1; ++i) {
      double t = knots.GetItem(i);
      double next = knots.GetItem(i + 1);
      double step = std::fabs(next - double(knots.GetItem(i))) * stepFactor;
      if (step <= 0) continue;
      while (next > t) {
        TFPoint p{};
        for (int k = i - 3; k <= i; ++k) {
          double w = Normalize(3, k, t, knots);
          TFPoint c = controls.GetFPoint(k);
          p.X += w * c.X;
          p.Y += w * c.Y;
          p.Z += w * c.Z;
        }
        AddPoint(p);
        t += step;
      }
    }
  }
  AddPoint(controls.GetFPoint(n - 1));
}

void TciGeneratorShapeEdge::CreateCubicSpline(const TFPoint& p1, const TFPoint& p2,
                                              const TFPoint& p3, const TFPoint& p4) {
  if (!CheckParams()) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  TciSingleList knots;
  for (float k : {0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f}) knots.Add(k);
  const TFPoint pts[4] = {p1, p2, p3, p4};
  AddPoint(p1);
  for (uint32_t j = 0; double(j) / splineParts_ < 1; ++j) {
    double t = double(j) / splineParts_;
    TFPoint p{};
    for (int k = 0; k < 4; ++k) {
      double w = Normalize(3, k, t, knots);
      p.X += w * pts[k].X;
      p.Y += w * pts[k].Y;
      p.Z += w * pts[k].Z;
    }
    AddPoint(p);
  }
  AddPoint(p4);
}

void TciGeneratorShapeEdge::CreateQuadraticSpline(const TFPoint& p1, const TFPoint& p2,
                                                  const TFPoint& p3) {
  if (!CheckParams()) return;
  GenerateQuadraticSpline(p1, p2, p3, 0);
}

void TciGeneratorShapeEdge::GenerateQuadraticSpline(const TFPoint& p1, const TFPoint& p2,
                                                    const TFPoint& p3, int depth) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  TFPoint m1{(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2, 0};
  TFPoint m2{(p2.X + p3.X) / 2, (p2.Y + p3.Y) / 2, 0};
  TFPoint m{(m1.X + m2.X) / 2, (m1.Y + m2.Y) / 2, 0};
  double d1x = p3.X - p1.X, d1y = p3.Y - p1.Y;
  double d2x = p2.X - p3.X, d2y = p2.Y - p3.Y;
  double c = std::fabs(d2x * d1y - d2y * d1x);
  bool flat;
  if (c <= 1e-30) {
    double fx = (p2.X - p1.X) + (p2.X - p3.X), fy = (p2.Y - p1.Y) + (p2.Y - p3.Y);
    flat = std::fabs(fx) + std::fabs(fy) <= straightness_;
  } else {
    flat = (d1x * d1x + d1y * d1y) * flatness_ >= c * c;
  }
  if (flat) {
    AddPoint(m);
  } else if (depth + 1 <= maxDepth_) {
    GenerateQuadraticSpline(p1, m1, m, depth + 1);
    GenerateQuadraticSpline(m, m2, p3, depth + 1);
  }
}

}  // namespace cadlib
