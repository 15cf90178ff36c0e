// CornerPoint: geometry of a corner curve (kind 6): one point with an
// incoming (t = 0) and an outgoing (t = 1) tangent.
#pragma once

#include "kernel/base/point2.h"

namespace kernel {

struct ArcRecord;

struct CornerPoint {
  Point2 point;
  Point2 start_tangent;
  Point2 end_tangent;
};

CornerPoint* NewCornerPoint(const Point2* point, const Point2* start_tangent, const Point2* end_tangent);
CornerPoint* NewCornerPointFrom(const Point2 three[3]);
void FreeCornerPoint(CornerPoint* c);
/// 1, or 0 when a tangent is asked at a t other than 0 or 1.
int CornerPointAt(const CornerPoint* c, double t, Point2* point, Point2* tangent);
bool CornerEvaluate(const CornerPoint* c, double t, int n, Point2* out);
/// The arc of radius d about the point; 0 (nothing written) for |d| <= coarse.
int CornerOffsetArc(const CornerPoint* c, double d, ArcRecord* out);

}  // namespace kernel
