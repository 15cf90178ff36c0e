// Stretches of marked loops that a piece rule keeps, chained into new loops:
// union of loops, cutting a loop at its self-crossings.
#pragma once

#include <cstdint>

#include "kernel/loop/cross_marks.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

struct LoopPiece {
  KernelEdge* start_edge;
  CurveParam start;
  KernelEdge* end_edge;
  CurveParam end;
  Point2 start_point;
  Point2 end_point;
};

/// Whether the stretch from mark a to the following mark b is kept.
using PieceRule = bool (*)(const CrossMark* a, const CrossMark* b);
bool PieceRuleLeft(const CrossMark* a, const CrossMark* b);
bool PieceRuleLeftOrSame(const CrossMark* a, const CrossMark* b);
bool PieceRuleUnion(const CrossMark* a, const CrossMark* b);

/// A kept stretch held by value (AssembleTakenPieces), with whether its first
/// and last edges give their curves to the new loop: those that no other
/// piece starts or ends on.
struct TakenPiece {
  LoopPiece piece;
  bool take_first;
  bool take_last;
};

/// The stretch from mark a to mark b, its end points worked out.
LoopPiece LoopPieceOf(const CrossMark* a, const CrossMark* b);
/// Null when memory runs out.
LoopPiece* NewLoopPiece(const CrossMark* a, const CrossMark* b);
void FreeLoopPiece(void* piece);
int32_t LoopPieceLiveCount();
void CollectLoopPieces(KernelLoop* loop, PieceRule rule, KernelList* pieces);
void CollectPiecesOfList(KernelList* loops, PieceRule rule, KernelList* pieces);
ListNode* NearestPieceStart(const KernelList* pieces, const Point2* p, double accept, double snap);
bool AppendPieceEdges(const LoopPiece* piece, KernelList* edges);
KernelLoop* ChainNextLoop(KernelList* pieces);
KernelList* AssembleLoops(KernelList* pieces, KernelList* out);
/// As AssembleLoops over pieces held by value, but the edges the pieces run
/// over whole go to the new loops themselves (TakeStretchEdges), and so do
/// the first and last edges a piece may take (their ranges set to the
/// piece's part): for pieces that do not overlap, of loops only freed
/// afterwards. The pieces are used up (those a chain that gathers no edge
/// leaves are dropped).
KernelList* AssembleTakenPieces(KernelArray<TakenPiece>* pieces, KernelList* out);
int PieceMidPoint(const LoopPiece* piece, Point2* out);
bool PieceOutsideIslands(const LoopPiece* piece, const KernelList* loops);
void DropPiecesInsideIslands(const KernelList* loops, KernelList* pieces);
KernelList* PiecesLeftOfAll(KernelList* loops, KernelList* out);
void CrossAndClassifyLoopList(KernelList* loops);
void CleanAndClassifyLoop(KernelLoop* loop);
/// New loops bounding what the loops enclose together; inputs keep their edges.
KernelList* UniteLoops(KernelList* loops, KernelList* out);
KernelList* PiecesOfTwoLists(KernelList* a, KernelList* b, KernelList* out);
KernelList* CutLoopsAtSelfCrossings(KernelLoop* loop, KernelList* out);
KernelLoop* NextSelfLoop(KernelLoop* loop);

}  // namespace kernel
