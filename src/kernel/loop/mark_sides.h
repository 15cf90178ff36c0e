// Which side of the other loop (or of a profile) the stretches before and
// after each mark lie on: probe points between marks, point sides, and the
// marks at the ends of open loops.
#pragma once

#include <cstdint>

#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// Side results: 0 left, 1 right, 2 on the boundary, 3 undecided.
int ClassifyPointAgainstProfile(const KernelProfile* profile, const Point2* p);
int ClassifyPointAgainstLoop(const KernelLoop* loop, const Point2* p);
int EdgePointBetween(const KernelEdge* e, const CurveParam* a, const CurveParam* b, Point2* out);
ListNode* PrevDistinctMark(const ListNode* node);
ListNode* NextDistinctMark(const ListNode* node);
/// False when no stretch exists there.
bool ProbeBeforeMark(const ListNode* node, Point2* out);
bool ProbeAfterMark(const ListNode* node, Point2* out);
int ProbeSideAt(const ListNode* node, const KernelProfile* profile);
int ProbeSideAfter(const ListNode* node, const KernelProfile* profile);
int ProbeBeforeMarkSide(const ListNode* node, const KernelProfile* profile);
int ProbeAfterMarkSide(const ListNode* node, const KernelProfile* profile);
void ClassifyMarkSides(ListNode* node, const KernelProfile* profile);
void ClassifyLoopMarks(KernelLoop* loop, const KernelProfile* profile);
/// The mark at that loop end, or null; the probe point in out.
struct CrossMark* ProbeAfterLoopStart(const KernelLoop* loop, Point2* out);
struct CrossMark* ProbeBeforeLoopEnd(const KernelLoop* loop, Point2* out);
void MarkLoopStart(KernelLoop* loop, const KernelProfile* profile);
void MarkLoopEnd(KernelLoop* loop, const KernelProfile* profile);
void MarkLoopEnds(KernelLoop* loop, const KernelProfile* profile);
void MarkOpenLoopEnds(KernelLoop* loop);
void MarkProfileEnds(KernelProfile* a, const KernelProfile* b);
void ClassifyProfileEnds(KernelProfile* a, KernelProfile* b);
/// Marks loop ends and classes every stretch between neighbouring marks by
/// its midpoint against the other profile, both ways.
void ClassifyProfileStretches(KernelProfile* a, KernelProfile* b);
void CleanProfileMarks(KernelProfile* a, KernelProfile* b);
void CombineProfileMarks(KernelProfile* a, KernelProfile* b);

}  // namespace kernel
