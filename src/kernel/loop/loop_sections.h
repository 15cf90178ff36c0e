// Sections of a loop copied between two places along its direction (with
// the covered edges marked so that no stretch is cut twice), the stroke
// chains built from sections and single edges, and open contours closed
// against a horizontal base line.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// An edge a section has covered whole (the zigzag traversal's mark).
inline constexpr uint32_t kEdgeSectionUsed = 4;
/// Edge flags beside a section's ends (and, swapped, on their paired edges).
inline constexpr uint32_t kEdgeSectionStartSide = 0x20;
inline constexpr uint32_t kEdgeSectionEndSide = 0x40;
/// A provisional last edge of a chain, replaced by the next edge that starts
/// at the same place.
inline constexpr uint32_t kEdgeProvisional = 0x800;
/// Lines added to close a contour against the base line.
inline constexpr uint32_t kEdgeBaseClosure = 0x2000;
/// The closing line along the base line itself.
inline constexpr uint32_t kEdgeBaseReturn = 0x200;

/// Copies of the loop from (a on A) to (b on B) in its running sense,
/// appended to out; the loop is B's. Null A starts at the loop's first edge;
/// a null parameter stands for that edge's own end. Edges covered whole (and
/// their paired edges) get the mark bits; an edge between the ends that
/// already carries one of them is skipped and the result is 0, else 1.
int CopyLoopSection(KernelEdge* a_edge, const CurveParam* a, KernelEdge* b_edge, const CurveParam* b, uint32_t marks,
                    KernelList* out);
/// Marks the edges beside the section's ends, then copies it: forward from A
/// to B, or backward (the section from B to A, turned round).
int SectionBetween(KernelEdge* a_edge, const CurveParam* a, KernelEdge* b_edge, const CurveParam* b, bool forward,
                   uint32_t marks, KernelList* out);
/// SectionBetween into a new list handed to AddSectionToChains.
void AppendSection(KernelEdge* a_edge, const CurveParam* a, KernelEdge* b_edge, const CurveParam* b, bool forward,
                   uint32_t marks, Point2* point, KernelList* chains);
/// Takes the section list: a complete section (result 1) joins the last
/// chain when it starts where that ends, else starts a new chain; an
/// incomplete one goes edge by edge through AppendStrokeEdge. point (may be
/// null) becomes the receiving chain's end.
void AddSectionToChains(int result, Point2* point, KernelList* section, KernelList* chains);
/// Takes e: appended to the last chain when it starts at that chain's end
/// (coarse tolerance in x and y), else a new chain. point becomes e's end.
void AppendStrokeEdge(KernelList* chains, Point2* point, KernelEdge* e);
/// Frees a provisional last edge of the last chain that starts where e
/// starts (and the chain when left empty); true when one was removed.
bool DropBacktrack(KernelList* chains, const KernelEdge* e);
void MarkSectionStartSide(KernelEdge* e);
void MarkSectionEndSide(KernelEdge* e);

/// Turns a bare edge list round: order, directions and corner codes.
void ReverseEdgeList(KernelList* edges);

/// Closed areas between an open loop and the horizontal line through its
/// lowest end point (after splitting at y extremes), as profiles; a closed
/// loop gives its counter-clockwise copy. base_y (may be null) gets the line.
KernelList* OpenLoopToBaseAreas(const KernelLoop* loop, double* base_y);
/// Takes edges off the front of the list up to the first that ends on the
/// line y = base_y and closes them with lines down to it and along it; a
/// counter-clockwise loop.
KernelLoop* CloseToBaseline(KernelList* edges, double base_y);

}  // namespace kernel
