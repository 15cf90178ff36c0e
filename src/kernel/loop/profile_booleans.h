// Union, difference and intersection of profiles: the boundaries are cut at
// each other, the stretches classed as inside, outside or shared, and the
// chosen stretches chained into loops that are grouped into profiles.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// The profiles of a ∪ b appended to out (created when null). The operands
/// are not changed.
KernelList* UniteProfiles(const KernelProfile* a, const KernelProfile* b, KernelList* out);
/// The profiles of a − b.
KernelList* SubtractProfile(const KernelProfile* a, const KernelProfile* b, KernelList* out);
/// The profiles of a ∩ b.
KernelList* IntersectProfiles(const KernelProfile* a, const KernelProfile* b, KernelList* out);
/// The profile minus every profile of the list, one after the other.
KernelList* SubtractProfiles(const KernelProfile* profile, const KernelList* subtrahends, KernelList* out);
/// a ∩ each profile of the list, appended to out.
KernelList* IntersectProfileWithEach(const KernelProfile* profile, const KernelList* others, KernelList* out);
/// Merges the profiles of the list that overlap; the list is emptied into
/// out. Bounded: every merge removes a profile.
KernelList* UniteOverlappingProfiles(KernelList* profiles, KernelList* out);
/// Total edge count of the loops.
int32_t ProfileEdgeCount(const KernelList* loops);

}  // namespace kernel
