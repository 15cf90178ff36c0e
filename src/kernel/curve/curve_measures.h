// Questions about one curve's parameter range: its span, whether it is short
// and flat, its chord count, its farthest point from a point, where its
// tangent runs along a direction, and walks by a distance along it.
#pragma once

#include <cstdint>

#include "kernel/curve/arc_record.h"
#include "kernel/curve/bulge_segment.h"
#include "kernel/base/curve_records.h"
#include "kernel/curve/line_record.h"

namespace kernel {

/// Line length of the range; ArcSpan for an arc; -1 for other kinds.
double CurveSpan(const KernelCurve* c);
/// The larger of the chord and the sagitta of t0..t1.
double ArcSpan(const ArcRecord* arc, double t0, double t1);
/// 1 when the range is no longer than length (arcs: and flat); 0 otherwise.
int CurveRangeShortAndFlat(KernelCurve* c, double length);
/// Chords for a..b (defaults 0 and 1, not the range); 1 for a line.
int CurveChordCount(const KernelCurve* c, const double* a, const double* b, double tolerance);
int ArcChordCount(const ArcRecord* arc, double t0, double t1, double tolerance);
int IsHorizontalLineCurve(const KernelCurve* c);
bool IsHorizontalLine(const LineRecord* l);
/// Farthest point of a..b (defaults: the range) from p; 1, or 0 for other kinds.
uint8_t CurveFarthestPoint(const KernelCurve* c, const Point2* p, const double* a, const double* b, Point2* out);
int ArcFarthestOnRange(const ArcRecord* arc, const Point2* p, double t0, double t1, Point2* out);
/// Parameters (up to 4) where the tangent is parallel to the angle's direction.
int CurveTangentParams(const KernelCurve* c, double angle, CurveParam out[4]);
int ArcTangentParams(const ArcRecord* arc, double t0, double t1, double angle, double out[4]);
int SegmentTangentParams(const BulgeSegment* s, double t0, double t1, double angle, double out[2]);
/// 2 (out = p) when the line runs counter-clockwise of the angle; else 0.
int LineTurnsLeftOf(const LineRecord* l, Point2 p, double angle, Point2* out);
/// Walks d from s (default: the start for direction 1, else the end); 1 when
/// the walk ends within the range. For lines out.j is a position code: 0
/// before the lower end, 1 inside, 2 beyond the upper end.
uint8_t CurveParamAtDistance(const KernelCurve* c, const double* s, const double* l, double d, int direction,
                             CurveParam* out);
double LineParamAtDistance(const LineRecord* l, double t, double d, int direction);
bool ArcRecordParamAtDistance(const ArcRecord* arc, double t, double d, int direction, CurveParam* out);
bool ArcWalkDistanceOnCircle(const ArcRecord* arc, int direction, double t, double limit, double* remaining,
                             Point2* out, CurveParam* param);
/// False (remaining untouched) for a line of no length.
bool LineWalkDistance(const LineRecord* l, int direction, double t, double limit, double* remaining, Point2* out,
                      CurveParam* param);
int CurveNoOp(const KernelCurve* c);

}  // namespace kernel
