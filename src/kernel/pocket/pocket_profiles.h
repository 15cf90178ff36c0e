// Pocket profiles from the curves a user picked: closed outer loops with
// their islands, formed from copies of the curves (the caller's curves are
// never changed), optionally with a set of cut-out curves whose profiles are
// grown by a distance and subtracted.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Results of the builders: 1 done, 2 done with curves of the copied input
/// left over (they went into no loop), 0 memory ran out or an offset
/// failed, -1 no closed loop could be formed.
inline constexpr int kProfilesBuilt = 1;
inline constexpr int kProfilesBuiltWithLeftovers = 2;
inline constexpr int kProfilesFailed = 0;
inline constexpr int kProfilesNoLoop = -1;

/// Profiles of the curves minus the cut-out curves' profiles grown by
/// |distance|, appended to out. Edge marks as the chaining set them.
int BuildProfiles(const KernelList* curves, const KernelList* cutouts, double distance, double join_tolerance,
                  KernelList* out);
/// The same with boundary mark 1 (outer) on every edge before the cut-outs.
int BuildProfilesAsOuter(const KernelList* curves, const KernelList* cutouts, double distance, double join_tolerance,
                         KernelList* out);
/// The same with boundary mark 2 (island).
int BuildProfilesAsIsland(const KernelList* curves, const KernelList* cutouts, double distance, double join_tolerance,
                          KernelList* out);
/// Profiles from an outer curve set (mark 1) and an island curve set
/// (mark 2) together, either may be null; the island-set stretches are
/// offset by island_distance (joined back by lines, or half circles with
/// half_circles 1) before the cut-outs are taken away.
int BuildProfilesWithIslands(const KernelList* outer_curves, const KernelList* island_curves, double island_distance,
                             uint8_t half_circles, const KernelList* cutouts, double distance, double join_tolerance,
                             KernelList* out);
/// Every profile of the list minus the union of the cut-out curves'
/// profiles grown by |distance| (their edges marked 1), appended to out; the
/// list keeps its profiles. Without cut-out curves the profiles are moved to
/// out. 1, or 0 when an offset or memory fails.
int SubtractGrownProfiles(KernelList* profiles, const KernelList* cutouts, double distance, double join_tolerance,
                          KernelList* out);

/// Loops chained from copies of the curves (open ones too). With a profile
/// output, copies of the closed loops are nested into profiles and go
/// through SubtractGrownProfiles into it. With a loop output, each open loop
/// is first turned to start at its end nearer the point (null: as it is),
/// then every loop minus the grown cut-out profiles goes there, one loop
/// per resulting profile (its outer loop); without cut-out curves the loops
/// themselves. 1 (2 with curves left over, profile output only), 0 when
/// memory or an offset fails, -1 when no loop forms.
int BuildLoopsAndProfiles(const KernelList* curves, const KernelList* cutouts, double distance, const Point2* point,
                          double join_tolerance, KernelList* profiles_out, KernelList* loops_out);

}  // namespace kernel
