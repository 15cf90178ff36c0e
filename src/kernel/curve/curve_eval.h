// Kind-independent operations on a KernelCurve: range and parameters,
// evaluation, closedness, reversal and copying. Dispatch on the kind byte.
#pragma once

#include "kernel/curve/arc_record.h"
#include "kernel/base/curve_records.h"
#include "kernel/curve/line_record.h"
#include "kernel/base/point2.h"

namespace kernel {

CurveParam* SetParamIndexForCurve(const KernelCurve* c, CurveParam* p);
KernelCurve* SetCurveStartParam(KernelCurve* c, const CurveParam* p);
KernelCurve* SetCurveEndParam(KernelCurve* c, const CurveParam* p);
/// Null (unchanged) when p.t > end t.
KernelCurve* TrimCurveStart(KernelCurve* c, const CurveParam* p);
/// Null (unchanged) when p.t < start t.
KernelCurve* TrimCurveEnd(KernelCurve* c, const CurveParam* p);
KernelCurve* TrimCurve(KernelCurve* c, const CurveParam* start, const CurveParam* end);
KernelCurve* SetCurveStartT(KernelCurve* c, double t);
KernelCurve* SetCurveEndT(KernelCurve* c, double t);
/// Null (unchanged) when t0 > t1.
KernelCurve* SetCurveRangeT(KernelCurve* c, double t0, double t1);
CurveParam* CurveMidParam(const KernelCurve* c, CurveParam* out);
/// -1 when t <= t0 - base, 1 when t >= t1 + base, else 0.
int CompareParamToRange(const KernelCurve* c, double t);
int ParamInsideRange(const KernelCurve* c, double t);
int CompareCurveParamToRange(const KernelCurve* c, const CurveParam* p);
int CurveParamInsideRange(const KernelCurve* c, const CurveParam* p);
bool CurveIsClosed(const KernelCurve* c);
KernelCurve* ReverseCurve(KernelCurve* c);
void UpdateCurveBox(KernelCurve* c);

bool CurveDerivatives(const KernelCurve* c, const CurveParam* p, int order, Point2* out);
/// Point and tangent (either optional) by the kind's evaluation; CurveEvaluate
/// answers a line and an arc's first segment inline.
bool CurveEvaluateRecord(const KernelCurve* c, const CurveParam* p, Point2* point, Point2* tangent);
inline bool CurveEvaluate(const KernelCurve* c, const CurveParam* p, Point2* point, Point2* tangent) {
  if (c && c->geometry) {
    if (c->kind == kCurveLine) {
      const auto* l = static_cast<const LineRecord*>(c->geometry);
      const Point2 s{l->sx, l->sy}, e{l->ex, l->ey};
      if (point) Point2Lerp(&s, &e, p->t, point);
      if (tangent) MakePoint2(l->ex - l->sx, l->ey - l->sy, tangent);
      return true;
    }
    if (c->kind == kCurveArc) {
      const auto* a = static_cast<const ArcRecord*>(c->geometry);
      const double t = p->t > 0 ? p->t : 0.0;  // NaN evaluates at 0, as ArcPointAt clamps
      if (!a->zero_radius && t <= 1) return SegmentPointAt(&a->segment, t, point, tangent);
    }
  }
  return CurveEvaluateRecord(c, p, point, tangent);
}
/// The point of a line or of an arc's first segment, inline (the point
/// look-ups of edge ends are the most frequent evaluation); the same
/// formulas as CurveDerivatives of order 0.
inline bool CurvePointAt(const KernelCurve* c, const CurveParam* p, Point2* out) {
  if (c && c->geometry) {
    if (c->kind == kCurveLine) {
      const auto* l = static_cast<const LineRecord*>(c->geometry);
      const Point2 s{l->sx, l->sy}, e{l->ex, l->ey};
      Point2Lerp(&s, &e, p->t, out);
      return true;
    }
    if (c->kind == kCurveArc) {
      const auto* a = static_cast<const ArcRecord*>(c->geometry);
      const double t = p->t > 0 ? p->t : 0.0;  // NaN evaluates at 0, as ArcDerivatives clamps
      if (!a->zero_radius && t <= 1) return SegmentPointAt(&a->segment, t, out, nullptr);
    }
  }
  return CurveDerivatives(c, p, 0, out);
}
inline bool CurveTangentAt(const KernelCurve* c, const CurveParam* p, Point2* out) {
  return CurveEvaluate(c, p, nullptr, out);
}
double CurveTangentAngleAt(const KernelCurve* c, const CurveParam* p);
bool CurveStartPoint(const KernelCurve* c, Point2* out);
bool CurveEndPoint(const KernelCurve* c, Point2* out);
bool CurveStartTangent(const KernelCurve* c, Point2* out);
bool CurveEndTangent(const KernelCurve* c, Point2* out);
bool CurveStartPointTangent(const KernelCurve* c, Point2* point, Point2* tangent);
bool CurveEndPointTangent(const KernelCurve* c, Point2* point, Point2* tangent);
double CurveStartTangentAngle(const KernelCurve* c);
double CurveEndTangentAngle(const KernelCurve* c);
bool CurveMidPoint(const KernelCurve* c, Point2* out);
/// Tangent negated for sense -1.
bool CurveMidPointTangent(const KernelCurve* c, int sense, Point2* point, Point2* tangent);
/// Point of the curve offset by d (positive to the right).
bool OffsetCurvePointAt(const KernelCurve* c, const CurveParam* p, double d, Point2* out);
bool OffsetCurveDerivatives(const KernelCurve* c, const CurveParam* p, int order, double d, Point2* out);
bool SampleCurve(const KernelCurve* c, const CurveParam* from, const CurveParam* to, int count, Point2* points,
                 Point2* first_tangent, Point2* last_tangent);

/// Kind, parameters, box and a new copy of the geometry; null when the
/// geometry cannot be copied (target geometry then null).
KernelCurve* CopyCurveInto(const KernelCurve* source, KernelCurve* target);

}  // namespace kernel
