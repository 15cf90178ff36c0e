#include "kernel/curve/curve_eval.h"

#include <cmath>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/corner_point.h"
#include "kernel/base/curve_box.h"
#include "kernel/base/derivatives.h"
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

// A pcurve parameter a hair below 0 (a widened range bound) evaluates at 0.
double PcurveParam(double t) { return (t < 0 && t >= -BaseTolerance()) ? 0.0 : t; }
}  // namespace

CurveParam* SetParamIndexForCurve(const KernelCurve* c, CurveParam* p) {
  switch (c->kind) {
    case kCurveLine: p->j = 1; break;
    case kCurveArc:
    case kCurvePcurve: p->j = static_cast<int32_t>(std::trunc(p->t)); break;
    default: break;
  }
  return p;
}

KernelCurve* SetCurveStartParam(KernelCurve* c, const CurveParam* p) {
  c->start = *p;
  UpdateCurveBox(c);
  return c;
}

KernelCurve* SetCurveEndParam(KernelCurve* c, const CurveParam* p) {
  c->end = *p;
  UpdateCurveBox(c);
  return c;
}

KernelCurve* TrimCurveStart(KernelCurve* c, const CurveParam* p) {
  if (p->t > c->end.t) return nullptr;
  return SetCurveStartParam(c, p);
}

KernelCurve* TrimCurveEnd(KernelCurve* c, const CurveParam* p) {
  if (p->t < c->start.t) return nullptr;
  return SetCurveEndParam(c, p);
}

KernelCurve* TrimCurve(KernelCurve* c, const CurveParam* start, const CurveParam* end) {
  const double t0 = start ? start->t : c->start.t;
  const double t1 = end ? end->t : c->end.t;
  if (t0 > t1) return nullptr;  // also refuses a single bound that would invert the range
  if (start) c->start = *start;
  if (end) c->end = *end;
  UpdateCurveBox(c);
  return c;
}

KernelCurve* SetCurveStartT(KernelCurve* c, double t) {
  c->start.t = t;
  SetParamIndexForCurve(c, &c->start);
  UpdateCurveBox(c);
  return c;
}

KernelCurve* SetCurveEndT(KernelCurve* c, double t) {
  c->end.t = t;
  SetParamIndexForCurve(c, &c->end);
  UpdateCurveBox(c);
  return c;
}

KernelCurve* SetCurveRangeT(KernelCurve* c, double t0, double t1) {
  if (t0 > t1) return nullptr;
  c->start.t = t0;
  SetParamIndexForCurve(c, &c->start);
  c->end.t = t1;
  SetParamIndexForCurve(c, &c->end);
  UpdateCurveBox(c);
  return c;
}

CurveParam* CurveMidParam(const KernelCurve* c, CurveParam* out) {
  out->t = (c->start.t + c->end.t) * 0.5;
  out->j = static_cast<int32_t>(std::trunc((static_cast<double>(c->start.j) + c->end.j) / 2.0));
  return SetParamIndexForCurve(c, out);
}

int CompareParamToRange(const KernelCurve* c, double t) {
  if (t <= c->start.t - BaseTolerance()) return -1;
  if (t >= c->end.t + BaseTolerance()) return 1;
  return 0;
}

int ParamInsideRange(const KernelCurve* c, double t) { return CompareParamToRange(c, t) == 0 ? 1 : 0; }
int CompareCurveParamToRange(const KernelCurve* c, const CurveParam* p) { return CompareParamToRange(c, p->t); }
int CurveParamInsideRange(const KernelCurve* c, const CurveParam* p) { return ParamInsideRange(c, p->t); }

bool CurveIsClosed(const KernelCurve* c) {
  const double base = BaseTolerance();
  if (std::fabs(c->end.t - c->start.t) <= base) return true;
  switch (c->kind) {
    case kCurveArc: return c->start.t <= base && c->end.t >= 2 - base;
    case kCurvePcurve: {
      Point2 a, b;
      if (!CurveStartPoint(c, &a) || !CurveEndPoint(c, &b)) return false;
      return Point2Equal(&a, &b);
    }
    default: return false;
  }
}

KernelCurve* ReverseCurve(KernelCurve* c) {
  const double base = BaseTolerance();
  const double t0 = c->start.t, t1 = c->end.t;
  if (c->kind == kCurveLine) {
    ReverseLine(Line(c), Line(c));
  } else if (c->kind == kCurveArc) {
    ArcRecord* a = Arc(c);
    if (t1 > 1 + base) {
      // The range runs on into the rest of the circle: reverse the geometry so
      // that the same points are covered in the other sense.
      if (t0 >= 1 - base) {
        ArcReverse(a, a);
        c->start.t = 3 - t1;
        c->end.t = 3 - t0;
      } else if (t0 <= base && t1 >= 2 - base) {
        ArcRecord rest;
        if (ArcComplement(a, &rest)) ArcReverse(&rest, a);
      } else {
        Point2 p0, p1, mid;
        ArcPointAt(a, t0, &p0, nullptr);
        ArcPointAt(a, t1, &p1, nullptr);
        ArcPointAt(a, (t0 + t1) / 2, &mid, nullptr);
        SegmentThroughPoint(&p1, &mid, &p0, &a->segment);
        c->start.t = 0;
        c->end.t = 1;
      }
      SetParamIndexForCurve(c, &c->start);
      SetParamIndexForCurve(c, &c->end);
      return c;
    }
    ArcReverse(a, a);
  } else {
    return c;
  }
  c->start.t = 1 - t1;
  c->end.t = 1 - t0;
  return c;
}

void UpdateCurveBox(KernelCurve* c) {
  if (!c || !c->geometry) return;
  switch (c->kind) {
    case kCurveLine: LineBox(Line(c), c->start.t, c->end.t, &c->box); break;
    case kCurveArc: ArcBox(Arc(c), c->start.t, c->end.t, &c->box); break;
    case kCurvePcurve: PcurveChainBox(Pc(c), c->start.t, c->end.t, &c->box); break;
    default: break;
  }
}

bool CurveDerivatives(const KernelCurve* c, const CurveParam* p, int order, Point2* out) {
  if (!c || !c->geometry) return false;
  switch (c->kind) {
    case kCurveLine: LineDerivatives(Line(c), p->t, order, out); return true;
    case kCurveArc: return ArcDerivatives(Arc(c), p->t, order, out);
    case kCurvePcurve: return PcurveDerivatives(Pc(c), PcurveParam(p->t), order, out);
    case kCurveCorner: return CornerEvaluate(Corner(c), p->t, order, out);
    default: return false;
  }
}

bool CurveEvaluateRecord(const KernelCurve* c, const CurveParam* p, Point2* point, Point2* tangent) {
  if (!c || !c->geometry) return false;
  switch (c->kind) {
    case kCurveLine: LinePointAt(Line(c), p->t, point, tangent); return true;
    case kCurveArc: return ArcPointAt(Arc(c), p->t, point, tangent);
    case kCurvePcurve: return PcurveChainPointAt(Pc(c), PcurveParam(p->t), point, tangent);
    case kCurveCorner: return CornerPointAt(Corner(c), p->t, point, tangent) != 0;
    default: return false;
  }
}


double CurveTangentAngleAt(const KernelCurve* c, const CurveParam* p) {
  Point2 t;
  if (!CurveTangentAt(c, p, &t)) return 0.0;
  return VectorAngle(&t);
}

bool CurveStartPoint(const KernelCurve* c, Point2* out) { return CurvePointAt(c, &c->start, out); }
bool CurveEndPoint(const KernelCurve* c, Point2* out) { return CurvePointAt(c, &c->end, out); }
bool CurveStartTangent(const KernelCurve* c, Point2* out) { return CurveTangentAt(c, &c->start, out); }
bool CurveEndTangent(const KernelCurve* c, Point2* out) { return CurveTangentAt(c, &c->end, out); }

bool CurveStartPointTangent(const KernelCurve* c, Point2* point, Point2* tangent) {
  return CurveEvaluate(c, &c->start, point, tangent);
}

bool CurveEndPointTangent(const KernelCurve* c, Point2* point, Point2* tangent) {
  return CurveEvaluate(c, &c->end, point, tangent);
}

double CurveStartTangentAngle(const KernelCurve* c) { return CurveTangentAngleAt(c, &c->start); }
double CurveEndTangentAngle(const KernelCurve* c) { return CurveTangentAngleAt(c, &c->end); }

bool CurveMidPoint(const KernelCurve* c, Point2* out) {
  CurveParam m;
  CurveMidParam(c, &m);
  return CurvePointAt(c, &m, out);
}

bool CurveMidPointTangent(const KernelCurve* c, int sense, Point2* point, Point2* tangent) {
  CurveParam m;
  CurveMidParam(c, &m);
  if (!CurveEvaluate(c, &m, point, tangent)) return false;
  if (sense == -1 && tangent) VectorNegate(tangent, tangent);
  return true;
}

bool OffsetCurvePointAt(const KernelCurve* c, const CurveParam* p, double d, Point2* out) {
  Point2 der[2];
  if (!CurveDerivatives(c, p, 1, der)) return false;
  if (VectorTaxicabLength(&der[1]) <= BaseTolerance()) return false;
  return OffsetPointDerivatives(der, d, 0, out);
}

bool OffsetCurveDerivatives(const KernelCurve* c, const CurveParam* p, int order, double d, Point2* out) {
  if (order < 0) return false;
  auto* der = static_cast<Point2*>(KernelAlloc(sizeof(Point2) * static_cast<size_t>(order + 2)));
  if (!der) return false;
  const bool ok = CurveDerivatives(c, p, order + 1, der) && OffsetPointDerivatives(der, d, order, out);
  KernelFree(der);
  return ok;
}

bool SampleCurve(const KernelCurve* c, const CurveParam* from, const CurveParam* to, int count, Point2* points,
                 Point2* first_tangent, Point2* last_tangent) {
  if (count <= 1) return false;
  const CurveParam a = from ? *from : c->start;
  const CurveParam b = to ? *to : c->end;
  bool ok = CurveEvaluate(c, &a, &points[0], first_tangent);
  const double step = (b.t - a.t) / (count - 1);
  CurveParam p = a;
  for (int i = 1; i <= count - 2 && ok; ++i) {
    p.t += step;
    ok = CurvePointAt(c, &p, &points[i]);
  }
  const bool last = CurveEvaluate(c, &b, &points[count - 1], last_tangent);
  return ok && last;
}

KernelCurve* CopyCurveInto(const KernelCurve* source, KernelCurve* target) {
  target->kind = source->kind;
  target->start = source->start;
  target->end = source->end;
  target->box = source->box;
  target->geometry = nullptr;
  if (!source->geometry) return nullptr;
  switch (source->kind) {
    case kCurveLine: target->geometry = CopyLine(Line(source)); break;
    case kCurveArc: target->geometry = CopyArc(Arc(source)); break;
    case kCurvePcurve: target->geometry = CopyPcurve(Pc(source)); break;
    case kCurveCorner: {
      const CornerPoint* k = Corner(source);
      target->geometry = NewCornerPoint(&k->point, &k->start_tangent, &k->end_tangent);
      break;
    }
    default: break;
  }
  return target->geometry ? target : nullptr;
}

}  // namespace kernel
