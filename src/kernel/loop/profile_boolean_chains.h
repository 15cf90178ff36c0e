// Booleans chained over lists: a profile minus the union of a list, loops
// wrapped as profiles for a subtraction, a profile united with a list, the
// area common to a whole list, and bands along the edges of a loop.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// The profile minus the union of the list: copies of the list's profiles
/// are merged where they overlap (UniteOverlappingProfiles) and subtracted
/// one after the other. The list is left as it was.
KernelList* SubtractUnitedProfiles(const KernelProfile* profile, const KernelList* profiles, KernelList* out);
/// The loop (wrapped in a profile of its own) minus every profile of the list.
KernelList* SubtractProfilesFromLoop(KernelLoop* loop, const KernelList* profiles, KernelList* out);
/// The loop minus every loop of the list, each wrapped the same way.
KernelList* SubtractLoopsFromLoop(KernelLoop* loop, const KernelList* loops, KernelList* out);
/// A copy of the profile united in turn with each profile of the list: the
/// first working profile is replaced by its union, the others carried over.
KernelList* UniteProfileWith(const KernelProfile* profile, const KernelList* profiles, KernelList* out);
/// IntersectProfileWithEach, then the list's own profiles are freed and the
/// list receives the results; returns the list.
KernelList* IntersectProfileWithEachInPlace(const KernelProfile* profile, KernelList* profiles);
/// The area common to every profile of the list: a copy of the first
/// intersected with each further one (stopping when nothing is left).
KernelList* IntersectAllProfiles(const KernelList* profiles, KernelList* out);
/// The band between the edge's curve and its offset by the distance, closed
/// by straight lines at both ends; null when the offset fails.
KernelProfile* BandAroundEdge(const KernelEdge* edge, double distance);
/// One band per edge (edges whose band fails are skipped).
KernelList* BandsAroundLoop(const KernelLoop* loop, double distance);
/// Makes the bands of the loop and unites the overlapping ones, then frees
/// them all; returns out unchanged (a new empty list for null).
KernelList* UniteLoopBands(const KernelLoop* loop, double distance, KernelList* out);

}  // namespace kernel
