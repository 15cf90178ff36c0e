#include "kernel/curve/fillet_curves.h"

#include <cmath>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

constexpr int kMaxIterations = 20;
constexpr double kMaxStep = 0.2;

bool Derivs(const KernelCurve* c, const CurveParam* p, Point2 d[3]) { return CurveDerivatives(c, p, 2, d); }

}  // namespace

void WrapClosedParam(const KernelCurve* c, double* t) {
  const double len = c->end.t - c->start.t;
  if (*t < c->start.t && CurveIsClosed(c)) *t += len;
  else if (*t > c->end.t && CurveIsClosed(c)) *t -= len;
}

double TangentialOffset(const Point2* centre, const Point2 d[3]) {
  const Point2 v{centre->x - d[0].x, centre->y - d[0].y};
  return std::fabs(VectorDot(&v, &d[1]));
}

double FilletCentreError(const Point2* centre, const Point2 da[3], const Point2 db[3]) {
  const double a = TangentialOffset(centre, da), b = TangentialOffset(centre, db), coarse = CoarseTolerance();
  if (a <= coarse && b <= coarse) return 0;
  const double big = a >= b ? a : b, small = a >= b ? b : a;
  const double q = small / big;
  return big * std::sqrt(1 + q * q);
}

bool FootPointStep(const KernelCurve* c, CurveParam* p, uint8_t free_flag, const Point2* centre, Point2 d[3]) {
  if (!free_flag) return true;
  const Point2 v{d[0].x - centre->x, d[0].y - centre->y};
  const double g = VectorDot(&v, &d[1]);
  const double den = VectorDot(&d[1], &d[1]) + VectorDot(&v, &d[2]);
  double dt = den != 0 ? -g / den : 0.0;
  const double scale = (std::fabs(v.x) + std::fabs(v.y)) * (std::fabs(d[1].x) + std::fabs(d[1].y));
  const double gn = scale > 0 ? g / scale : 0.0;
  if (dt > kMaxStep) dt = kMaxStep;
  if (dt < -kMaxStep) dt = -kMaxStep;
  double t = p->t + dt;
  WrapClosedParam(c, &t);
  const bool converged = std::fabs(p->t - t) <= FineTolerance();
  p->t = t;
  Derivs(c, p, d);
  return converged && std::fabs(gn) <= BaseTolerance();
}

bool FilletRefine(const KernelCurve* a, const CurveParam* pa0, uint8_t free_a, const KernelCurve* b,
                  const CurveParam* pb0, uint8_t free_b, double r, Point2* fa, CurveParam* pa_out, Point2* fb,
                  CurveParam* pb_out, Point2* centre) {
  if (!free_a || !free_b) return false;
  const double base = BaseTolerance();
  CurveParam la = *pa0, lb = *pb0;
  CurveParam* pa = pa_out ? pa_out : &la;
  CurveParam* pb = pb_out ? pb_out : &lb;
  *pa = *pa0;
  *pb = *pb0;
  Point2 da[3], db[3];
  if (!Derivs(a, pa, da) || !Derivs(b, pb, db)) return false;
  const Point2 gap{db[0].x - da[0].x, db[0].y - da[0].y};
  if (VectorIsZero(&gap)) {
    const bool a_end = std::fabs(pa->t - a->end.t) <= base, a_start = std::fabs(pa->t - a->start.t) <= base;
    const bool b_end = std::fabs(pb->t - b->end.t) <= base, b_start = std::fabs(pb->t - b->start.t) <= base;
    if (a_end) VectorNegate(&da[1], &da[1]);
    else if (!a_start) return false;
    if (b_end) VectorNegate(&db[1], &db[1]);
    else if (!b_start) return false;
    const double la1 = VectorLength(&da[1]), lb1 = VectorLength(&db[1]);
    if (!(la1 > 0) || !(lb1 > 0)) return false;
    const double c = VectorDot(&da[1], &db[1]) / (la1 * lb1);
    if (std::fabs(1 - c) <= base) return false;
    const double s = r * std::sqrt((1 + c) / (1 - c));
    pa->t = a_start ? pa0->t + s / la1 : pa0->t - s / la1;
    pb->t = b_start ? pb0->t + s / lb1 : pb0->t - s / lb1;
    if (!Derivs(a, pa, da) || !Derivs(b, pb, db)) return false;
  }
  for (int i = 0; i < kMaxIterations; ++i) {
    const Point2 delta{db[0].x - da[0].x, db[0].y - da[0].y};
    const Point2 u{delta.x / r, delta.y / r};
    if (std::fabs(u.x) <= base && std::fabs(u.y) <= base) return false;
    const double k = 1 / VectorDot(&u, &u) - 0.25;
    bool ok_a, ok_b;
    if (std::fabs(k) <= base) {
      Point2 xa, xb;
      const bool ha = ArcCentreFromTangent(&da[0], &da[1], &db[0], &xa);
      const bool hb = ArcCentreFromTangent(&db[0], &db[1], &da[0], &xb);
      if (ha && hb) Point2Midpoint(&xa, &xb, centre);
      else if (ha) *centre = xa;
      else if (hb) *centre = xb;
      else Point2Midpoint(&da[0], &db[0], centre);
      FootPointStep(a, pa, free_a, centre, da);
      FootPointStep(b, pb, free_b, centre, db);
      Point2Midpoint(&da[0], &db[0], centre);
      if (fa) *fa = da[0];
      if (fb) *fb = db[0];
      return true;
    }
    if (k < 0) {
      Point2 na = da[1], nb = db[1];
      if (!VectorNormalize(&na, &na) || !VectorNormalize(&nb, &nb)) return false;
      const double c = VectorDot(&na, &nb), s = na.x * nb.y - na.y * nb.x;
      if (s == 0) return false;
      const double ca = delta.x * na.y - delta.y * na.x, cb = delta.x * nb.y - delta.y * nb.x;
      const double ra = ca > 0 ? -r : r, rb = cb > 0 ? r : -r;
      const double m = (ra * c + cb - rb) / s;
      *centre = {da[0].x + m * na.x - ra * na.y, da[0].y + m * na.y + ra * na.x};
    } else {
      const double h = std::sqrt(k);
      const Point2 mid{(da[0].x + db[0].x) / 2, (da[0].y + db[0].y) / 2};
      const Point2 c1{mid.x + h * delta.y, mid.y - h * delta.x}, c2{mid.x - h * delta.y, mid.y + h * delta.x};
      *centre = FilletCentreError(&c1, da, db) < FilletCentreError(&c2, da, db) ? c1 : c2;
    }
    ok_a = FootPointStep(a, pa, free_a, centre, da);
    ok_b = FootPointStep(b, pb, free_b, centre, db);
    if (ok_a && ok_b) {
      if (fa) *fa = da[0];
      if (fb) *fb = db[0];
      return true;
    }
  }
  return false;
}

bool FilletRefineBoth(const KernelCurve* a, const CurveParam* pa0, const KernelCurve* b, const CurveParam* pb0,
                      double r, CurveParam* pa, CurveParam* pb, Point2* fa, Point2* fb, Point2* centre) {
  return FilletRefine(a, pa0, 1, b, pb0, 1, r, fa, pa, fb, pb, centre);
}

bool FilletCurves(const KernelCurve* a, const KernelCurve* b, double r, CurveParam* pa_out, CurveParam* pb_out,
                  Point2* fa, Point2* fb, Point2* centre) {
  if (!a || !b || !centre) return false;
  Point2 sa, ea, sb, eb;
  if (!CurveStartPoint(a, &sa) || !CurveEndPoint(a, &ea) || !CurveStartPoint(b, &sb) || !CurveEndPoint(b, &eb))
    return false;
  bool a_end = false, b_end = false;
  double best = Point2DistanceSquared(&sa, &sb);
  const struct {
    const Point2* p;
    const Point2* q;
    bool ae, be;
  } pairs[3] = {{&ea, &sb, true, false}, {&sa, &eb, false, true}, {&ea, &eb, true, true}};
  for (const auto& pr : pairs) {
    const double d = Point2DistanceSquared(pr.p, pr.q);
    if (d < best) {
      best = d;
      a_end = pr.ae;
      b_end = pr.be;
    }
  }
  Point2 ta, tb;
  CurveParam pa = a_end ? a->end : a->start, pb = b_end ? b->end : b->start;
  if (a_end) {
    if (!CurveEndTangent(a, &ta)) return false;
    VectorNegate(&ta, &ta);
  } else if (!CurveStartTangent(a, &ta)) {
    return false;
  }
  if (b_end) {
    if (!CurveEndTangent(b, &tb)) return false;
    VectorNegate(&tb, &tb);
  } else if (!CurveStartTangent(b, &tb)) {
    return false;
  }
  const Point2 pa_pt = a_end ? ea : sa, pb_pt = b_end ? eb : sb;
  const Point2 d{pb_pt.x - pa_pt.x, pb_pt.y - pa_pt.y};
  const double la = VectorLength(&ta), lb = VectorLength(&tb), cross = ta.x * tb.y - ta.y * tb.x;
  if (std::fabs(cross) <= BaseTolerance() * la * lb) return false;
  // The tangent points lie r cot(phi / 2) from the corner, phi the angle
  // between the two inward tangents: (|TA| |TB| + TA . TB) / |TA x TB| r.
  double w = (la * lb + VectorDot(&ta, &tb)) * r;
  if (cross < 0) w = -w;
  const double move_a = ((d.x * tb.y - d.y * tb.x) + w / la) / cross;
  const double move_b = ((d.x * ta.y - d.y * ta.x) + w / lb) / cross;
  pa.t += a_end ? -move_a : move_a;
  pb.t += b_end ? -move_b : move_b;
  CurveParam* oa = pa_out ? pa_out : &pa;
  CurveParam* ob = pb_out ? pb_out : &pb;
  return FilletRefine(a, &pa, 1, b, &pb, 1, r, fa, oa, fb, ob, centre);
}

}  // namespace kernel
