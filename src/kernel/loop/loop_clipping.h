// Clipping a loop against other boundaries: the stretches of a loop outside
// a set of profiles, or inside another loop. The crossings are recorded as
// links (crossing marks) on the loop in order along it, each link is
// classified by what lies before and after it, and the wanted stretches are
// chained into loops. The links the crossing leaves on the other
// boundaries are cleared again.
#pragma once

#include <cstdint>
#include <ostream>

#include "kernel/loop/cross_marks.h"
#include "kernel/loop/loop_edits.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// The stretches of the loop outside every profile of the list, as loops
/// appended to out (created when null); loops that touch end to start are
/// joined.
KernelList* ClipLoopOutsideProfiles(KernelLoop* loop, const KernelList* profiles, KernelList* out);
/// The stretches of the loop inside the other loop's area (in its oriented
/// sense: for a clockwise loop, outside its curve).
KernelList* ClipLoopInsideLoop(KernelLoop* loop, KernelLoop* other, KernelList* out);
/// 1 when a comes before b along a's loop, -1 after, 0 at the same place.
int CompareLinksAlongLoop(const CrossMark* a, const CrossMark* b);
/// Inserts the link before the first link it precedes, else at the end (a
/// link at the same place as others goes after them).
ListNode* InsertLinkSorted(KernelLoop* loop, CrossMark* link);
/// A point strictly between two positions of a loop (a before b); false
/// when there is none.
bool MidpointBetweenLinks(const EdgePosition* a, const EdgePosition* b, Point2* point, EdgePosition* position);
/// Classes the stretch between a link and the next by a point between them
/// against the other profile: inside 8/2, outside 16/4, on its boundary in
/// the same sense 32/64, in the opposite sense 128/256.
void ClassifyLinkPair(CrossMark* a, CrossMark* b, const KernelProfile* other);
/// Records the crossings of every loop of a with b's loops (one link on
/// each loop of a pair, so every crossing once), then classes the links of
/// a's loops against b and of b's loops against a (each link with the next,
/// the last with the first on a closed loop).
void MarkProfileCrossings(KernelProfile* a, KernelProfile* b);
/// Joins one pair of loops of which one starts where the other ends; 1 when
/// no pair touches (callers repeat until 1).
int MergeTouchingLoops(KernelList* loops);
/// The links of the loops as text lines.
void DumpLinks(const KernelList* loops, std::ostream& out);

}  // namespace kernel
