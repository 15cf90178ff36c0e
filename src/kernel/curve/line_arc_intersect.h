// Intersections of line and arc records on their infinite line / full circle,
// within parameter ranges, and overlaps of arcs on one circle. Results go to
// parallel caller arrays (2 entries, 4 for OverlapArcs).
#pragma once

#include <cstdint>

#include <cmath>

#include "kernel/base/tolerances.h"
#include "kernel/curve/arc_record.h"
#include "kernel/curve/line_record.h"

namespace kernel {

/// 1 crossing, 0 parallel, -1 on one line. Flag (optional) always 0.
int IntersectLineRecords(const LineRecord* l1, const LineRecord* l2, double* t, double* u, Point2* point,
                         int32_t* code, uint8_t* flag);
int IntersectLinesWithin(const LineRecord* l1, double t0, double t1, const LineRecord* l2, double u0, double u1,
                         double* t, double* u, Point2* point, int32_t* code);
int IntersectLineArc(const LineRecord* l, const ArcRecord* a, double* tl, double* ta, Point2* points, int32_t* codes,
                     uint8_t* flags);
int IntersectLineArcWithin(const LineRecord* l, double t0, double t1, const ArcRecord* a, double u0, double u1,
                           double* tl, double* ta, Point2* points, int32_t* codes);
/// -1 for two arcs of one circle; 0 for concentric circles of different radius.
int IntersectArcs(const ArcRecord* a1, const ArcRecord* a2, double* t1, double* t2, Point2* points, int32_t* codes,
                  uint8_t* flags);
int IntersectArcsWithin(const ArcRecord* a1, double t0, double t1, const ArcRecord* a2, double u0, double u1,
                        double* ta, double* tb, Point2* points, int32_t* codes);
/// Up to 4 contacts of two arcs of one circle, sorted by the first parameter.
int OverlapArcs(const ArcRecord* a1, double t0, double t1, const ArcRecord* a2, double u0, double u1, double* ta,
                double* tb, Point2* points, int32_t* codes);
bool ArcOverlapAccept(const double* ta, const double* tb, int32_t code, int k);

// An arc range lo..hi that runs up to the end of its circle without
// starting at its beginning holds the circle's start point at parameter 2,
// where the full-circle crossings give 0: the first n parameters of t near 0
// become 2.
inline void SeamParamsToEnd(double lo, double hi, double* t, int n) {
  const double base = BaseTolerance(), coarse = CoarseTolerance();
  if (!(lo > base && hi >= 2 - base)) return;
  for (int i = 0; i < n; ++i)
    if (std::fabs(t[i]) <= coarse) t[i] = 2.0;
}

}  // namespace kernel
