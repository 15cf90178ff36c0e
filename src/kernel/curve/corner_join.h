// Making two consecutive curves of a chain meet in one corner point, and
// moving one end of a curve onto a point. Geometry records change in place.
#pragma once

#include <cstdint>

#include "kernel/curve/arc_record.h"
#include "kernel/base/curve_records.h"
#include "kernel/curve/line_record.h"

namespace kernel {

/// Moves the end of c1 where the chain leaves it and the start of c2 where
/// the chain enters it onto one corner (directions +1 / -1). 1 when made; 0
/// for a zero-radius arc or a kind other than line or arc. Arcs end with the
/// range 0..1.
uint8_t JoinCurveEnds(KernelCurve* c1, int s1, KernelCurve* c2, int s2);
int JoinLines(LineRecord* l1, double f1, double j1, LineRecord* l2, double j2, double f2);
int JoinLineArc(LineRecord* l, double f1, double j1, int s1, ArcRecord* a, double j2, double f2, int s2);
int JoinArcLine(ArcRecord* a, double f1, double j1, int s1, LineRecord* l, double j2, double f2, int s2);
int JoinArcs(ArcRecord* a1, double f1, double j1, int s1, ArcRecord* a2, double j2, double f2, int s2);
/// Rewrites the record so that its point at a is p and at b is q (nothing
/// when |b - a| <= base).
void FitLineThroughPoints(LineRecord* l, const Point2* p, const Point2* q, double a, double b);
/// Moves the start (end) of a line or arc curve onto p; box renewed always.
void SetCurveStart(KernelCurve* c, const Point2* p);
void SetCurveEnd(KernelCurve* c, const Point2* p);
void MoveLineStart(LineRecord* l, const Point2* p, double t0, double t1);
void MoveLineEnd(LineRecord* l, const Point2* p, double t0, double t1);
void MoveArcStart(ArcRecord* a, const Point2* p, double t0, double t1);
void MoveArcEnd(ArcRecord* a, const Point2* p, double t0, double t1);

}  // namespace kernel
