// Transitions between offset stretches of different distance: a line and a
// tangent arc (or its corner lines) from the end of one stretch to the start
// of the next, and the stretches joined where they then meet.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Appends the lines of the arc's tangent polygon (corner mode 1: three
/// points, four from half a circle on; other non-zero modes: four) to the
/// loop as edges of direction 1; mode 0 appends the arc itself. Takes the
/// arc (freed when lines replace it). False when memory runs out.
bool AppendArcOrCornerLines(KernelLoop* loop, KernelCurve* arc, uint8_t corner_mode);
/// The transition from the end of stretch a (offset by da) to the start of
/// stretch b (offset by db): a line along a's end tangent, an arc tangent to
/// the stretch of the smaller distance, and a line along b's start tangent
/// put in front of b. 1 when one was added; 0 when the distances agree, the
/// ends already meet, or the tangents give no forward transition.
int TransitionBetweenOffsets(KernelLoop* a, KernelLoop* b, double da, double db, const OffsetTable* options);
/// The step between stretch a's end and stretch b's start when they run on
/// in one direction (no corner) and lie on the normal of the source vertex
/// their edges stem from, at different distances: a line across from a's
/// end to b's start appended to a (a and b may be one stretch). 1 when one
/// was added.
int StepBetweenOffsets(KernelLoop* a, KernelLoop* b);
/// Adds the transitions between consecutive stretches of the list (and from
/// the last to the first when the source loop is closed and there are two
/// or more), their distances looked up in piece_distances (keyed by the
/// stretch; the distance given when absent); then every stretch whose end
/// meets the next one's start absorbs it. True when memory sufficed.
bool JoinOffsetPieces(KernelList* pieces, bool closed, double distance, const OffsetTable* options,
                      const KernelList* piece_distances);
/// Only the steps between consecutive stretches (and from the last to the
/// first on a closed source, a single stretch to itself included), then
/// the joins: the stretches of a left offset cut each other at corners,
/// but those that run on in one direction at two distances never meet.
bool JoinOffsetSteps(KernelList* pieces, bool closed);

}  // namespace kernel
