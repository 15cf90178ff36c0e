// Intersections of bulge segments with each other and with line records, and
// of bulge-polyline pieces, collected as CurveIntersection records. Results of
// the segment operations go to parallel caller arrays of 2 entries each.
#pragma once

#include <cstdint>

#include "kernel/curve/bulge_segment.h"
#include "kernel/base/kernel_list.h"
#include "kernel/curve/line_record.h"

namespace kernel {

struct PcurvePiece;

/// Count 0..2; -1 when both lie on one circle or line (use OverlapSegments).
int IntersectSegments(const BulgeSegment* a, const BulgeSegment* b, double* ta, double* tb, Point2* points,
                      int32_t* codes);
int IntersectSegmentsOrdered(const BulgeSegment* f, const BulgeSegment* g, const Point2* g_chord, double* tf,
                             double* tg, Point2* points, int32_t* codes);
int IntersectSegmentWithLine(const BulgeSegment* s, const LineRecord* l, double* ts, double* tl, Point2* points,
                             int32_t* codes);
int OverlapSegments(const BulgeSegment* a, const BulgeSegment* b, double* ta, double* tb, Point2* points,
                    int32_t* codes);
bool IsNewOverlapContact(const double* ta, const double* tb, int32_t code, int count);
/// Appends a record unless it repeats one of the last `count` records.
bool AddIntersection(double t1, int32_t j1, double t2, int32_t j2, const Point2* p, int32_t code, int count,
                     KernelList* list);
int PcurveIntersectPcurve(const PcurvePiece* a, int32_t* base_a, const PcurvePiece* b, int32_t* base_b,
                          KernelList* list);
int PcurveSelfIntersect(const PcurvePiece* p, int32_t* base, KernelList* list);
int PcurveIntersectLine(const PcurvePiece* p, int32_t* base, const LineRecord* l, KernelList* list);
int PcurveIntersectArc(const PcurvePiece* p, int32_t* base, const BulgeSegment* arc, uint8_t rest_of_circle,
                       KernelList* list);
/// Contacts (0..2, code -1 or -2) of two pieces of one line.
int OverlapLines(const LineRecord* l1, double t0, double t1, const LineRecord* l2, double u0, double u1, double* ta,
                 double* tb, Point2* points, int32_t* codes);
int SortIntersectionsByFirst(double* ta, double* tb, Point2* points, int32_t* codes, int count);

}  // namespace kernel
