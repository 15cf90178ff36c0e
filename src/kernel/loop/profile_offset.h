// Whole-loop and whole-profile offsets (the stages of loop_offset and
// offset_trim driven in order, with signs, validity of each result and the
// grouping of results into profiles), loop and profile copies, and profiles
// built from loose closed loops by containment.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Copies the edges from first to last (inclusive; null: from the start, to
/// the end) into a new loop without owner; it keeps the flags, its origin is
/// the loop's origin or the loop. Null when a copy fails.
KernelLoop* CopyLoop(const KernelLoop* loop, const KernelEdge* first = nullptr, const KernelEdge* last = nullptr);
/// The distance between a's end and b's start, measured before the two
/// curves (each in its edge's sense) are made to meet.
double JoinEdgeEnds(KernelEdge* a, KernelEdge* b);
/// Moves b's edges to the end of a (their ends made to meet first); a's box
/// and closed flag follow. b is left empty for the caller to free.
void JoinLoops(KernelLoop* a, KernelLoop* b);
/// Frees the loop's marks (links); for every loop of the profile.
void ClearLoopLinks(KernelLoop* loop);
void ClearProfileLinks(KernelProfile* profile);
/// Copies every loop; origin the profile's origin or the profile. Null on failure.
KernelProfile* CopyProfile(const KernelProfile* profile);
/// A new profile over a new one-element list holding the loop.
KernelProfile* ProfileOfLoop(KernelLoop* loop);
/// Frees the profile and its loop list, not the loops.
void FreeProfileShell(KernelProfile* profile);
void FreeProfileData(void* profile);

/// The largest distance in play: the distance, raised to any override of
/// larger magnitude, with the distance's sign when that exceeds the coarse
/// tolerance.
double EffectiveOffset(double distance, const OffsetTable* options);

/// Offsets the loop by the distance: positive to the right of its running
/// sense, negative to the left (a counter-clockwise loop shrinks). Results
/// (zero or more loops) are appended to out (created when null), which is
/// returned; null when a stage fails. A distance within the coarse tolerance
/// gives a copy. The loop keeps its sense; nearly closed ends (within the
/// join distance) are closed first.
KernelList* OffsetLoop(KernelLoop* loop, double distance, const OffsetTable* options, KernelList* out);
/// OffsetLoop of every loop into out; null as soon as one fails.
KernelList* OffsetLoops(const KernelList* loops, double distance, const OffsetTable* options, KernelList* out);
/// True when the result may stand: a closed source needs a closed result,
/// and the result's start lies at the offset distance on the offset side.
bool KeepOffsetResult(const KernelLoop* source, const KernelLoop* result, double distance, const OffsetTable* options);

/// Offsets every loop of the profile (a negative distance shrinks it: the
/// outer loop moves in, the islands grow) and appends the profiles the
/// results bound to out (created when null).
KernelList* OffsetProfile(const KernelProfile* profile, double distance, const OffsetTable* options, KernelList* out);
/// Offsets only the outer loop; the islands are copied as they are.
KernelList* OffsetProfileOuter(const KernelProfile* profile, double distance, const OffsetTable* options,
                               KernelList* out);
KernelList* OffsetProfiles(const KernelList* profiles, double distance, const OffsetTable* options, KernelList* out);
/// Resolves the crossings of the loops (taken and freed), drops open loops
/// when the outer loop was closed, makes every open loop a profile of its
/// own and groups the closed ones (then the extra loops, taken) into
/// profiles.
KernelList* AssembleOffsetProfiles(KernelList* loops, bool outer_closed, KernelList* out, KernelList* extra);
/// Groups closed loops into profiles by containment: stray clockwise loops
/// outside every counter-clockwise one are freed, each counter-clockwise
/// loop (innermost first) takes the loops lying inside it, a group of no
/// area is freed. The list is emptied; open loops in it are freed.
KernelList* BuildProfilesFromLoops(KernelList* loops, KernelList* out);

}  // namespace kernel
