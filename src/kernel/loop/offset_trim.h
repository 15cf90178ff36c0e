// Trimming raw offset loops: every crossing is marked, every stretch between
// marks is classed as on the offset or off it by its distance from the
// source loop, and the ends of open offset chains are marked the same way.
#pragma once

#include "kernel/base/kernel_list.h"
#include "kernel/loop/loop_pieces.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

void TrimOffsetLoops(KernelLoop* source, double d, const OffsetTable* table, KernelList* loops);
/// Used only by tests now, as the reference for TrimOffsetLoopsForAssembly.
/// The trimming followed by the collection of the stretches on the offset
/// (from a mark whose stretch after lies on the offset to the next mark
/// whose stretch before does) into pieces, for a caller that holds a
/// ScopedEdgeIndex over the loops. The on-offset tests of the loops' end
/// marks are made only for the stretches that need them, so the marks left
/// on the loops are for freeing, not for reading.
/// With `nearer`, the loops that lie wholly nearer the source than the
/// distance (one distance throughout, closed source, open raw loops) are
/// crossed with no other, give no piece and are moved there, in order,
/// afterwards.
void TrimOffsetLoopsToPieces(KernelLoop* source, double d, const OffsetTable* table, KernelList* loops,
                             KernelList* pieces, KernelList* nearer = nullptr);
/// The same for the offset's assembly: the pieces are held by value, with
/// whether each may take the curves of its first and last edges (no other
/// piece starts or ends on them), and the end marks are not made; a loop
/// left with fewer than two marks that starts on the offset is moved to
/// `whole` (its marks dropped). The marks left on the other loops are for
/// freeing.
void TrimOffsetLoopsForAssembly(KernelLoop* source, double d, const OffsetTable* table, KernelList* loops,
                                KernelArray<TakenPiece>* pieces, KernelList* whole, KernelList* nearer);
void ClassifyOffsetMarks(KernelLoop* source, KernelLoop* loop, double d, const OffsetTable* table);
void ClassifyOffsetMark(ListNode* node, KernelLoop* source, double d, const OffsetTable* table);
/// 0 off, 1 on, 3 undecided.
int OffsetBeforeTest(const ListNode* node, KernelLoop* source, double d, const OffsetTable* table);
int OffsetBeforeClass(ListNode* node, KernelLoop* source, double d, const OffsetTable* table);
int OffsetAfterClass(ListNode* node, KernelLoop* source, double d, const OffsetTable* table);
/// 1 when x lies at the offset distance on the offset side of the source.
int PointOnOffset(const KernelLoop* source, double d, const OffsetTable* table, const Point2* x);
void MarkOffsetLoopEnds(KernelLoop* source, double d, const OffsetTable* table, KernelLoop* loop);
void MarkOffsetLoopStart(KernelLoop* source, double d, const OffsetTable* table, KernelLoop* loop);
void MarkOffsetLoopEnd(KernelLoop* source, double d, const OffsetTable* table, KernelLoop* loop);

}  // namespace kernel
