// Crossings of a boundary curve with a family of parallel, equally spaced
// scan lines (zigzag pocketing), one ScanHit per crossing appended to the
// list of its scan line.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/curve/arc_record.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/curve/line_record.h"

namespace kernel {

/// A crossing of a curve with one scan line.
struct ScanHit {
  double x, y;
  double param;     // segment index + parameter for arcs, t for lines
  int32_t index;    // 1 for lines; 0 own arc segment, 1 rest of its circle
  void* owner;      // the caller's boundary object
  uint8_t interior; // strictly inside the piece's range
};

/// Scan line k holds the points P with (O - P) . (sin, -cos) = k h. Hits
/// added, -1 when a hit cannot be stored or for a kind other than line/arc.
int CurveScanLineCrossings(const KernelCurve* c, const Point2* origin, double h, double cs, double sn, void* owner,
                           KernelList** lists, int32_t count);
int LineScanLineCrossings(const LineRecord* l, double a, double b, const Point2* origin, double h, double cs,
                          double sn, void* owner, KernelList** lists, int32_t count);
/// The arc functions look only at scan lines `from` to `to` (both kept within
/// 0 to count - 1): a caller that knows where the arc's range lies saves the
/// lines that meet only the rest of its circle.
int ArcRecordScanCrossings(const ArcRecord* arc, double a, double b, const Point2* origin, double h, double cs,
                           double sn, void* owner, KernelList** lists, int32_t count, int32_t from = 0,
                           int32_t to = INT32_MAX);
int ArcScanLineCrossings(const ArcRecord* arc, double t0, double t1, int32_t index, const Point2* origin, double h,
                         double cs, double sn, void* owner, KernelList** lists, int32_t count, int32_t from = 0,
                         int32_t to = INT32_MAX);
/// A crossing with the index of its scan line.
struct ScanLineHit {
  int32_t line;
  ScanHit hit;
};
/// CurveScanLineCrossings into one array instead of the lines' lists, in
/// the order the lists would get them (the caller sorts them by line, the
/// order within a line kept).
int CurveScanLineHits(const KernelCurve* c, const Point2* origin, double h, double cs, double sn, void* owner,
                      int32_t count, std::vector<ScanLineHit>* out);
ScanHit* NewScanHit();
ScanHit* MakeScanHit(const Point2* p, double param, int32_t index, void* owner, uint8_t interior);
ListNode* AddScanHit(KernelList* list, const Point2* p, double param, int32_t index, void* owner, uint8_t interior);
void FreeScanHit(void* hit);
/// Live ScanHit records (bookkeeping for leak checks).
int32_t ScanHitLiveCount();

}  // namespace kernel
