#include "kernel/curve/curve_query.h"

#include <cmath>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/corner_point.h"
#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/line_record.h"
#include "kernel/curve/pcurve_chain.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {
LineRecord* Line(const KernelCurve* c) { return static_cast<LineRecord*>(c->geometry); }
ArcRecord* Arc(const KernelCurve* c) { return static_cast<ArcRecord*>(c->geometry); }
Pcurve* Pc(const KernelCurve* c) { return static_cast<Pcurve*>(c->geometry); }
CornerPoint* Corner(const KernelCurve* c) { return static_cast<CornerPoint*>(c->geometry); }
bool IsArc(const KernelCurve* c) { return c && c->kind == kCurveArc && c->geometry; }
bool Has(const KernelCurve* c) { return c && c->geometry; }
}  // namespace

bool GetArcCurveData(const KernelCurve* c, Point2* centre, double* radius, double* start_angle, double* sweep,
                     int32_t* direction) {
  if (!IsArc(c)) return false;
  if (centre && !ArcCurveCentre(c, centre)) return false;
  if (radius && !ArcCurveRadius(c, radius)) return false;
  if (direction && !ArcCurveDirection(c, direction)) return false;
  if (start_angle && !ArcCurveStartAngle(const_cast<KernelCurve*>(c), start_angle)) return false;
  if (sweep && !ArcCurveSweep(c, sweep)) return false;
  return true;
}

bool ArcCurveCentre(const KernelCurve* c, Point2* out) {
  if (!IsArc(c)) return false;
  ArcCentre(Arc(c), out);
  return true;
}

bool ArcCurveRadius(const KernelCurve* c, double* out) {
  if (!IsArc(c)) return false;
  *out = ArcRadius(Arc(c));
  return true;
}

bool ArcCurveDirection(const KernelCurve* c, int32_t* out) {
  if (!IsArc(c)) return false;
  *out = ArcDirection(Arc(c));
  return true;
}

bool ArcCurveStartAngle(KernelCurve* c, double* out) {
  if (!IsArc(c)) return false;
  if (c->start.t >= 2) c->start.t = 2.0;
  Point2 p, centre;
  ArcPointAt(Arc(c), c->start.t, &p, nullptr);
  ArcCentre(Arc(c), &centre);
  Point2 v{p.x - centre.x, p.y - centre.y};
  VectorNormalizeTaxicab(&v, &v);
  *out = AngleFromComponents(v.y, v.x);
  return true;
}

bool ArcCurveSweep(const KernelCurve* c, double* out) {
  if (!IsArc(c)) return false;
  *out = ArcSweep(Arc(c), c->start.t, c->end.t);
  return true;
}

bool ArcCurveAngleAt(const KernelCurve* c, const CurveParam* p, double* out) {
  if (!IsArc(c)) return false;
  *out = ArcAngleAt(Arc(c), p->t);
  return true;
}

bool ArcCurveParamAtAngle(const KernelCurve* c, double angle, CurveParam* out) {
  if (!IsArc(c)) return false;
  out->t = ArcParamAtAngle(Arc(c), angle);
  SetParamSegmentIndex(out);
  return true;
}

bool CurveSubRangeEnds(const KernelCurve* c, Point2* start, Point2* end, double* bulge) {
  if (!Has(c)) return false;
  if (c->kind == kCurveLine) return LineSubRangeEnds(Line(c), c->start.t, c->end.t, start, end, bulge);
  if (c->kind == kCurveArc) return ArcSubRangeEnds(Arc(c), c->start.t, c->end.t, start, end, bulge);
  return false;
}

bool CurveCurvatureAt(const KernelCurve* c, const CurveParam* p, double* out) {
  if (!Has(c)) return false;
  switch (c->kind) {
    case kCurveLine: *out = 0; return true;
    case kCurveArc: return ArcCurvature(Arc(c), out);
    case kCurvePcurve: *out = PcurveChainCurvatureAt(Pc(c), p->t); return true;
    default: return false;
  }
}

double CurveLength(const KernelCurve* c) {
  if (!Has(c)) return 0;
  switch (c->kind) {
    case kCurveLine: return LineLength(Line(c), c->start.t, c->end.t);
    case kCurveArc: return ArcLength(Arc(c), c->start.t, c->end.t);
    case kCurvePcurve: return PcurveChainLength(Pc(c), c->start.t, c->end.t);
    default: return 0;
  }
}

namespace {
bool Nearest(const KernelCurve* c, const Point2* p, CurveParam* param, Point2* foot, bool in_range) {
  if (!Has(c)) return false;
  const double t0 = c->start.t, t1 = c->end.t, base = BaseTolerance();
  CurveParam q{0, 0};
  Point2 f;
  bool ok = false;
  switch (c->kind) {
    case kCurveLine:
      q.t = LineParamOfPoint(Line(c), p, &f);
      q.j = 1;
      ok = !in_range || (q.t >= t0 - base && q.t <= t1 + base);
      break;
    case kCurveArc:
      if (!ArcFindParam(Arc(c), t0, t1, p, &q.t, &f)) return false;
      SetParamSegmentIndex(&q);
      ok = !in_range || (q.t >= t0 && q.t <= t1);
      break;
    case kCurvePcurve:
      if (!PcurveChainNearestPoint(Pc(c), t0, t1, p, &q.t, &f)) return false;
      q.j = static_cast<int32_t>(std::trunc(q.t));
      ok = true;
      break;
    default: return false;
  }
  if (param) *param = q;
  if (foot) *foot = f;
  return ok;
}
}  // namespace

bool CurveNearestPointInRange(const KernelCurve* c, const Point2* p, CurveParam* param, Point2* foot) {
  return Nearest(c, p, param, foot, true);
}

bool CurveNearestPoint(const KernelCurve* c, const Point2* p, CurveParam* param, Point2* foot) {
  return Nearest(c, p, param, foot, false);
}

bool CurveFindPoint(const KernelCurve* c, const Point2* p, double tolerance, CurveParam* param, double* distance) {
  if (!Has(c)) return false;
  CurveParam q{0, 0};
  bool ok = false;
  switch (c->kind) {
    case kCurveLine: ok = LineFindPoint(Line(c), c->start.t, c->end.t, p, tolerance, &q.t, distance); break;
    case kCurveArc: ok = ArcFindPoint(Arc(c), c->start.t, c->end.t, p, tolerance, &q.t, distance); break;
    case kCurvePcurve: ok = PcurveChainFindPoint(Pc(c), c->start.t, c->end.t, p, tolerance, &q, distance); break;
    default: return false;
  }
  if (ok && param) {
    *param = q;
    SetParamIndexForCurve(c, param);
  }
  return ok;
}

int CurveAxisExtremes(const KernelCurve* c, int axis, KernelList* list) {
  if (!Has(c)) return 0;
  if (c->kind == kCurveArc) return ArcAxisExtremes(Arc(c), c->start.t, c->end.t, axis, list);
  if (c->kind == kCurvePcurve) return PcurveChainAxisExtremes(Pc(c), c->start.t, c->end.t, axis, list);
  return 0;
}

bool CurveExtremeCoordinate(const KernelCurve* c, int axis, int32_t side, double* value) {
  bool found = false;
  auto offer = [&](double v) {
    if (!found || (v > *value) == (side > 0)) {
      *value = v;
      found = true;
    }
  };
  KernelList* list = ListCreate();
  if (!list) return false;
  CurveAxisExtremes(c, axis, list);
  for (ListNode* n = ListFirst(list); n; n = n->next) {
    auto* x = static_cast<AxisExtreme*>(n->data);
    if (x->side == side) offer(x->value);
    KernelFree(x);
  }
  ListDestroy(list);
  Point2 p;
  if (CurveStartPoint(c, &p)) offer(axis == 0 ? p.x : p.y);
  if (CurveEndPoint(c, &p)) offer(axis == 0 ? p.x : p.y);
  return found;
}

int32_t CurveVertexCount(const KernelCurve* c) {
  return Has(c) && c->kind == kCurvePcurve ? PcurveTotalVertices(Pc(c)) : 0;
}

bool PcurveCurveSegmentData(const KernelCurve* c, int32_t i, Point2* start, Point2* end, double* bulge) {
  if (!Has(c) || c->kind != kCurvePcurve) return false;
  return PcurveSegmentData(Pc(c), i, start, end, bulge);
}

bool PcurveCurveArcData(const KernelCurve* c, int32_t i, uint8_t* flag, Point2* centre, Point2* end, double* radius,
                        double* start_angle, double* included, int* direction) {
  if (!Has(c) || c->kind != kCurvePcurve) return false;
  if (i < 0 || i > PcurveTotalVertices(Pc(c)) - 2) return false;
  const bool ok = PcurveChainArcData(Pc(c), i, centre, end, radius, start_angle, included, direction);
  if (flag) *flag = ok ? 1 : 0;
  return true;
}

KernelCurve* TrimPcurveCurve(KernelCurve* c, const double* t0, const double* t1) {
  if (!Has(c) || c->kind != kCurvePcurve) return c;
  Pcurve* sub = PcurveChainSubRange(Pc(c), t0 ? *t0 : c->start.t, t1 ? *t1 : c->end.t);
  if (!sub) return nullptr;  // an empty range leaves the curve as it was
  FreePcurve(Pc(c));
  c->geometry = sub;
  const int32_t n = PcurveTotalVertices(sub);
  c->start = {0, 0};
  c->end = {static_cast<double>(n - 1), n - 2};
  return c;
}

KernelCurve* TranslateCurve(KernelCurve* c, const Point2* v) {
  if (!Has(c)) return c;
  switch (c->kind) {
    case kCurveLine: TranslateLine(Line(c), v, Line(c)); break;
    case kCurveArc: TranslateArc(Arc(c), v, Arc(c)); break;
    case kCurvePcurve: TranslatePcurve(Pc(c), v); break;
    case kCurveCorner: VectorAdd(&Corner(c)->point, v, &Corner(c)->point); break;
    default: return c;
  }
  UpdateCurveBox(c);
  if (c->kind == kCurveCorner) BoxFromPoint(&c->box, &Corner(c)->point);
  return c;
}

KernelCurve* RotateCurveCosSin(KernelCurve* c, const Point2* centre, double cs, double sn) {
  if (!Has(c)) return c;
  switch (c->kind) {
    case kCurveLine: RotateLine(Line(c), centre, cs, sn, Line(c)); break;
    case kCurveArc: RotateArc(Arc(c), centre, cs, sn, Arc(c)); break;
    case kCurvePcurve: RotatePcurve(Pc(c), centre, cs, sn, Pc(c)); break;
    case kCurveCorner: {
      CornerPoint* k = Corner(c);
      Point2RotateCosSin(&k->point, centre, cs, sn, &k->point);
      VectorRotateCosSin(&k->start_tangent, cs, sn, &k->start_tangent);
      VectorRotateCosSin(&k->end_tangent, cs, sn, &k->end_tangent);
      BoxFromPoint(&c->box, &k->point);
      return c;
    }
    default: return c;
  }
  UpdateCurveBox(c);
  return c;
}

KernelCurve* RotateCurve(KernelCurve* c, const Point2* centre, double angle) {
  return RotateCurveCosSin(c, centre, std::cos(angle), std::sin(angle));
}

KernelCurve* ScaleCurve(KernelCurve* c, const Point2* centre, double factor) {
  if (!Has(c)) return c;
  const Point2 v{(1 - factor) * centre->x, (1 - factor) * centre->y};
  switch (c->kind) {
    case kCurveLine: ScaleLine(Line(c), &v, factor, Line(c)); break;
    case kCurveArc: ScaleArc(Arc(c), &v, factor, Arc(c)); break;
    case kCurvePcurve: ScalePcurve(Pc(c), centre, factor); break;
    case kCurveCorner: {
      CornerPoint* k = Corner(c);
      MakePoint2(factor * k->point.x + v.x, factor * k->point.y + v.y, &k->point);
      VectorScale(&k->start_tangent, factor, &k->start_tangent);
      VectorScale(&k->end_tangent, factor, &k->end_tangent);
      BoxFromPoint(&c->box, &k->point);
      return c;
    }
    default: return c;
  }
  UpdateCurveBox(c);
  return c;
}

KernelCurve* MirrorCurve(KernelCurve* c, const Point2* point, const Point2* normal) {
  if (!Has(c)) return c;
  switch (c->kind) {
    case kCurveLine: MirrorLine(Line(c), point, normal, Line(c)); break;
    case kCurveArc: MirrorArc(Arc(c), point, normal, Arc(c)); break;
    case kCurvePcurve: MirrorPcurve(Pc(c), point, normal); break;
    case kCurveCorner: {
      CornerPoint* k = Corner(c);
      const Point2 origin{0, 0};
      Point2Mirror(&k->point, point, normal, &k->point);
      Point2Mirror(&k->start_tangent, &origin, normal, &k->start_tangent);
      Point2Mirror(&k->end_tangent, &origin, normal, &k->end_tangent);
      BoxFromPoint(&c->box, &k->point);
      return c;
    }
    default: return c;
  }
  UpdateCurveBox(c);
  return c;
}

KernelCurve* MirrorCurveInLine(KernelCurve* c, const Point2 pq[2]) {
  const Point2 n{pq[1].y - pq[0].y, pq[0].x - pq[1].x};
  Point2 u;
  if (!VectorNormalize(&n, &u)) return nullptr;  // two equal points give no line
  return MirrorCurve(c, &pq[0], &u);
}

KernelCurve* TransformCurve(KernelCurve* c, const AffineTransform* m) {
  if (!Has(c)) return c;
  switch (c->kind) {
    case kCurveLine: TransformLine(Line(c), m, Line(c)); break;
    case kCurveArc:
      if (!TransformArc(Arc(c), m, Arc(c))) return nullptr;
      break;
    case kCurvePcurve: {
      // Arcs only follow a conformal map; straight polylines follow any.
      if (!TransformIsConformal(m)) {
        for (int32_t i = 0; i + 1 < PcurveTotalVertices(Pc(c)); ++i) {
          const BulgeSegment* s = PcurveSegmentAt(Pc(c), i);
          if (s && s->bulge != 0) return nullptr;
        }
      }
      TransformPcurve(Pc(c), m, Pc(c));
      break;
    }
    case kCurveCorner: {
      CornerPoint* k = Corner(c);
      TransformPoint(&k->point, m, &k->point);
      TransformVector(&k->start_tangent, m, &k->start_tangent);
      TransformVector(&k->end_tangent, m, &k->end_tangent);
      BoxFromPoint(&c->box, &k->point);
      return c;
    }
    default: return c;
  }
  UpdateCurveBox(c);
  return c;
}

namespace {

// The parameter of t0..t1 at arc length s from t0 (0 < s < the stretch's
// length): the length grows with the parameter, so halving finds it.
double ArcParamAtLength(const ArcRecord* a, double t0, double t1, double s) {
  double lo = t0, hi = t1;
  for (int i = 0; i < 200 && hi - lo > 1e-15 * (1 + std::fabs(hi)); ++i) {
    const double mid = 0.5 * (lo + hi);
    if (ArcLength(a, t0, mid) < s) lo = mid;
    else hi = mid;
  }
  return 0.5 * (lo + hi);
}

const ArcRecord* ArcOf(const KernelCurve* c) {
  return c && c->kind == kCurveArc && c->geometry ? static_cast<const ArcRecord*>(c->geometry) : nullptr;
}

}  // namespace

int CurveArcQuery(const KernelCurve* c, double length, CurveParam out[3]) {
  const ArcRecord* a = ArcOf(c);
  if (!a || !out || !std::isfinite(length)) return 0;
  const double t0 = c->start.t, t1 = c->end.t, tol = BaseTolerance(), tc = CoarseTolerance();
  if (!(t0 <= t1)) return 0;
  const double total = ArcLength(a, t0, t1);
  const bool full = std::fabs(t0) <= tc && std::fabs(t1 - 2) <= tc && total > 0;
  double s = length;
  if (full) {
    s = std::fmod(s, total);
    if (s < 0) s += total;
  } else if (s < 0) {
    s += total;  // back from the end
  }
  if (s < -tol || s > total + tol) return 0;
  int n = 0;
  auto put = [&](double t) {
    out[n] = {t, 0};
    SetParamIndexForCurve(c, &out[n]);
    ++n;
  };
  if (full && (s <= tol || s >= total - tol)) {
    put(t0);
    put(t1);
  } else if (s <= tol) {
    put(t0);
  } else if (s >= total - tol) {
    put(t1);
  } else {
    put(ArcParamAtLength(a, t0, t1, s));
  }
  return n;
}

double CurveArcRangeQuery(const KernelCurve* c, const double* from, const double* to, double length) {
  const ArcRecord* a = ArcOf(c);
  if (!a || !std::isfinite(length)) return -1;
  const double t0 = from ? *from : 0, t1 = to ? *to : 1, tol = BaseTolerance();
  // The arc's parameters run from 0 to 2 (the segment, then the rest of
  // its circle).
  if (!(t0 <= t1) || t0 < 0 || t1 > 2 + CoarseTolerance()) return -1;
  const double total = ArcLength(a, t0, t1);
  if (length < -tol || length > total + tol) return -1;
  if (length <= tol) return t0;
  if (length >= total - tol) return t1;
  return ArcParamAtLength(a, t0, t1, length);
}

}  // namespace kernel
