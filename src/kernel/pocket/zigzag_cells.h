// Zigzag cells: a profile cut by horizontal rays from the points where a
// sweep line splits or merges its area (the tops and bottoms of islands and
// of inward bulges) into cells whose horizontal cross-sections are single
// segments, so that back-and-forth rows inside a cell never leave it.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Edge marks of cell loops: a bridge (a ray segment between two cells),
/// running in +x (the cell's bottom) or in -x (its top).
inline constexpr uint32_t kCellBridge = 0x200;
inline constexpr uint32_t kCellBridgeBottom = 16;
inline constexpr uint32_t kCellBridgeTop = 8;

/// A boundary point where a horizontal sweep splits or merges the area, and
/// where its +x ray meets the boundary.
struct TurningEvent {
  Point2 point;
  Point2 hit;
  KernelEdge* edge;
  CurveParam param;
  KernelEdge* hit_edge;
  CurveParam hit_param;
};

/// The profile's split and merge points (edges of every loop whose flags
/// share a bit with the mask, all edges for mask 0): y-extremes inside an
/// edge with the area beyond them, and junctions that are y-extremes
/// without a left turn. Sorted higher y first, then larger x; points within
/// the coarse tolerance of one already found are left out. Junction mode 1
/// takes every such junction; mode 0 a junction between two level tangents
/// only where the boundary goes the same way (up or not) on both sides of
/// it, and never where a line runs in -x into it or +x out of it.
std::vector<TurningEvent> CollectTurningEvents(const KernelProfile* profile, uint32_t mask, int mode = 1);
/// The nearest place where the ray from the point at the angle meets the
/// profile's boundary farther than the coarse tolerance from the point;
/// false when none.
bool ProfileRayHit(const KernelProfile* profile, const Point2* point, double angle, Point2* hit, KernelEdge** edge,
                   CurveParam* param);
/// Casts the +x ray of every event; keeps the events whose ray ends on the
/// boundary away from the event, runs inside the area and does not end
/// where the previous kept ray ended.
void CastCellRays(const KernelProfile* profile, std::vector<TurningEvent>* events);
/// One pass: the profile cut along the kept rays of its events into loops
/// (counter-clockwise, bridges marked), appended to out. False, with
/// nothing appended, when a loop is left without a ray joining it (an
/// island no ray reaches) or memory runs out.
bool CutIntoCells(const KernelProfile* profile, const std::vector<TurningEvent>& events, KernelList* out);
/// Both passes: the +x rays of the profile's events, then the -x rays of
/// every cell's own events (the cell turned half round about the centre of
/// the outer loop's box). Null when a pass fails. The profile is not
/// changed. The first pass takes its events from the edges whose flags
/// share a bit with the first mask (all edges for 0) in the junction mode
/// given, the second from those sharing one with the second mask in mode 1.
KernelList* ZigzagCells(const KernelProfile* profile, uint32_t first_mask = 0, uint32_t second_mask = 0, int mode = 1);
/// Gives every bridge edge of the cell the mark of its sense (+x bottom,
/// -x top).
void MarkBoundarySides(KernelLoop* cell);

}  // namespace kernel
