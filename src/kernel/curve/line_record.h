// LineRecord: geometry of a line curve (kind 0); P(t) = (1 - t) start + t end,
// not clamped to 0..1.
#pragma once

#include "kernel/base/affine_transform.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/point2.h"

namespace kernel {

struct LineRecord {
  double sx, sy;
  double ex, ey;
};

LineRecord* TakeLineRecord();
void FreeLineRecord(LineRecord* l);
int32_t LinePoolLiveCount();
int32_t SetLinePoolSize(int32_t slots);
LineRecord* NewLine(const Point2* start, const Point2* end);
LineRecord* MakeLine(const Point2* start, const Point2* end, LineRecord* out);
LineRecord* CopyLine(const LineRecord* l);
LineRecord* CopyLineInto(const LineRecord* source, LineRecord* target);

void LineDerivatives(const LineRecord* l, double t, int n, Point2* out);
void LinePointAt(const LineRecord* l, double t, Point2* point, Point2* tangent);
/// Foot parameter on the infinite line; 0 for a line of no extent.
double LineParamOfPoint(const LineRecord* l, const Point2* x, Point2* foot);
double LineLength(const LineRecord* l, double t0, double t1);
bool LineSubRangeEnds(const LineRecord* l, double t0, double t1, Point2* start, Point2* end, double* bulge);
CurveBox* LineBox(const LineRecord* l, double t0, double t1, CurveBox* box);
/// False for a line of no extent (not a point test) or a point outside.
bool LineFindPoint(const LineRecord* l, double t0, double t1, const Point2* p, double tolerance, double* t,
                   double* distance);
int LineFartherEnd(const LineRecord* l, const Point2* x, double a, double b, Point2* out);

LineRecord* ReverseLine(const LineRecord* l, LineRecord* out);
LineRecord* OffsetLine(const LineRecord* l, double s, LineRecord* out);
const LineRecord* TranslateLine(const LineRecord* l, const Point2* v, LineRecord* out);
const LineRecord* ScaleLine(const LineRecord* l, const Point2* v, double k, LineRecord* out);
LineRecord* MirrorLine(const LineRecord* l, const Point2* point, const Point2* normal, LineRecord* out);
LineRecord* RotateLine(const LineRecord* l, const Point2* centre, double c, double s, LineRecord* out);
LineRecord* TransformLine(const LineRecord* l, const AffineTransform* m, LineRecord* out);

}  // namespace kernel
