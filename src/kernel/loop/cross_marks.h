// CrossMark: a place where a loop meets another loop (or itself), kept in
// the loop's mark list in running order, with its partner on the other loop
// and class bits for the stretches before and after it; and the passes that
// clean duplicate, empty and discarded marks.
#pragma once

#include <cstdint>

#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// Class bits of a mark: sides against the other loop, before and after
/// against the mark's own loop.
inline constexpr uint32_t kMarkUnclassified = 1;
inline constexpr uint32_t kMarkBeforeLeft = 2;
inline constexpr uint32_t kMarkBeforeRight = 4;
inline constexpr uint32_t kMarkAfterLeft = 8;
inline constexpr uint32_t kMarkAfterRight = 16;
inline constexpr uint32_t kMarkAfterSame = 32;
inline constexpr uint32_t kMarkBeforeSame = 64;
inline constexpr uint32_t kMarkAfterOpposite = 128;
inline constexpr uint32_t kMarkBeforeOpposite = 256;
inline constexpr uint32_t kMarkDiscard = 512;
inline constexpr uint32_t kMarkShared = 32 | 64 | 128 | 256;

struct CrossMark {
  double x, y;
  CrossMark* partner;
  KernelEdge* edge;
  CurveParam param;
  uint32_t flags;
  int32_t order;
};

/// New mark on the edge (and its partner on the other edge when given),
/// classed by the kind, inserted in order into its loop's list. Null only
/// when memory runs out.
CrossMark* AddCrossMark(KernelEdge* edge, const CurveParam* param, KernelEdge* other, const CurveParam* other_param,
                        int kind, const Point2* point);
void SetMarkClass(CrossMark* mark, uint32_t bits, uint32_t partner_bits);
void SetCrossingClasses(CrossMark* mark, uint8_t side);
void DiscardMark(CrossMark* mark, uint8_t also_partner);
void UnlinkMarkPartner(CrossMark* mark);
void PurgeDiscardedMarks(KernelLoop* loop, uint8_t also_partner);
void FreeMarkNode(KernelList* marks, ListNode* node, uint8_t also_partner);
/// Frees a mark record, clearing its partner's link first.
void FreeCrossMark(CrossMark* mark);
int32_t CrossMarkLiveCount();
bool MarksCoincide(const CrossMark* a, const CrossMark* b);
int MarkToDiscard(const CrossMark* a, const CrossMark* b);
int LoopEndMarkToDiscard(const CrossMark* a);
bool DropCoincidentMarks(KernelLoop* loop);
bool DropEmptyOverlaps(KernelLoop* loop);
bool DropCoincidentMarksInProfile(KernelProfile* profile);
bool DropEmptyOverlapsInProfile(KernelProfile* profile);
void CleanProfileMarksOnce(KernelProfile* profile);
bool MarksNearJoint(const CrossMark* a, const CrossMark* b, double distance);
bool DropMarksNearJoints(KernelLoop* loop);
void CleanSelfCrossingMarks(KernelLoop* loop);

}  // namespace kernel
