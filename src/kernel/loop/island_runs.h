// Profiles whose island-set stretches are offset: the runs of a profile's
// loops that came from the island curve set (edge mark 2) are offset by a
// distance while the outer-set runs (mark 1) stay, the loose ends are
// joined back with a straight line or a half circle, open pieces are joined
// end to end and the result is nested into profiles again.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// The new profiles appended to out; null when memory runs out or an
/// offset fails. A distance within the coarse tolerance copies the profile.
/// The profile is not changed.
KernelList* OffsetSecondSetRuns(const KernelProfile* profile, double distance, uint8_t half_circles, KernelList* out);
/// The offset runs and the untouched runs of a copy of the loop, appended
/// to the list (a new list when null). outer: the loop is a profile's outer
/// loop.
KernelList* OffsetLoopRuns(const KernelLoop* loop, bool outer, double distance, uint8_t half_circles,
                           KernelList* list);
/// Moves the leading run (edges whose marks share a bit with the first
/// edge's) into a new open loop whose flags are those marks; null when the
/// loop has no edges left.
KernelLoop* TakeMarkRun(KernelLoop* loop);
/// An island-set run offset by the distance (corner mode 1), every new
/// edge marked 2, and joined to the run's old ends by leads; appended to out.
KernelList* OffsetRunWithLeads(KernelLoop* run, double distance, uint8_t half_circles, KernelList* out);
/// One pass: an island-set edge meeting an outer-set edge at a right turn
/// makes both outer-set edges. True when nothing changed.
bool PromoteConcaveJunctions(KernelLoop* outer);
/// An island loop becomes wholly outer set when any edge is, or when no
/// edge is island set; otherwise wholly island set.
void NormaliseIslandMarks(KernelLoop* island);
/// Joins open loops end to end into chains (a loop that meets no chain
/// starts one; chains are not merged afterwards); each chain becomes one
/// new loop. The loops of the list are used up; the list is left empty.
KernelList* JoinOpenLoops(KernelList* loops);

}  // namespace kernel
