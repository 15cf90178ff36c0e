// Where two line or arc curves meet within their ranges: crossings,
// touchings and the ends of shared stretches, appended as CurveIntersection
// records. Pairs that involve a polyline go to the generic routine.
#pragma once

#include <cstdint>

#include "kernel/curve/arc_record.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/curve/line_record.h"

namespace kernel {

/// Number of records appended (first parameters belong to c1). The
/// adjacency flag is accepted and not read; the no-overlap flag switches the
/// search for shared stretches off.
int IntersectCurves(const KernelCurve* c1, const KernelCurve* c2, uint8_t adjacent, uint8_t no_overlap,
                    KernelList* list);
/// The same contacts as IntersectCurves gives an empty list, for two line or
/// arc curves, in out (room for 4) instead of a list; -1 when either curve
/// is of another kind (the list form serves those).
int IntersectCurvesToRecords(const KernelCurve* c1, const KernelCurve* c2, uint8_t adjacent, uint8_t no_overlap,
                             CurveIntersection* out);
/// The same for curves whose boxes are known to meet (BoxesOverlap).
int IntersectMeetingCurvesToRecords(const KernelCurve* c1, const KernelCurve* c2, uint8_t adjacent,
                                    uint8_t no_overlap, CurveIntersection* out);
/// Two line pieces; 0..2 results in the four arrays (points may be null).
int IntersectLineRanges(const LineRecord* l1, double a, double b, const LineRecord* l2, double c, double d,
                        uint8_t adjacent, uint8_t no_overlap, double* t1, double* t2, Point2* points,
                        int32_t* codes);
/// A line piece and an arc piece; line parameters first.
int IntersectLineArcRanges(const LineRecord* l, double a, double b, const ArcRecord* arc, double c, double d,
                           uint8_t adjacent, double* tl, double* ta, Point2* points, int32_t* codes);
/// Two arc pieces; shared stretches of one circle unless no_overlap is set.
int IntersectArcRanges(const ArcRecord* a1, double a, double b, const ArcRecord* a2, double c, double d,
                       uint8_t adjacent, uint8_t no_overlap, double* t1, double* t2, Point2* points,
                       int32_t* codes);
/// Contacts (at most 4) of two arcs of one circle.
int OverlapCircleArcs(const ArcRecord* a1, double a, double b, const ArcRecord* a2, double c, double d, double* t1,
                      double* t2, Point2* points, int32_t* codes);
/// False for a code -1 result at index k that repeats an earlier one (also
/// across the seam of a full circle).
bool IsNewEndContact(const double* t1, const double* t2, int32_t code, int k);
/// Contacts of two collinear line pieces (0..2, codes -1 / -2).
int OverlapCollinearLines(const LineRecord* l1, double a, double b, const LineRecord* l2, double c, double d,
                          double* t1, double* t2, Point2* points, int32_t* codes);
/// Same start and same end within the coarse tolerance.
bool SameLineRecords(const LineRecord* l1, const LineRecord* l2);
/// Two ranges of one line record.
int OverlapSameLines(const LineRecord* l, double a, double b, double c, double d, double* t1, double* t2,
                     Point2* points, int32_t* codes);

}  // namespace kernel
