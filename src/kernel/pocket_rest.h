// The passes a pocket needs besides its rings or rows, so that no material
// the tool can reach is left standing: for rings more than a tool radius
// apart, a ring between them wherever the next ring does not reach the
// material the previous one leaves (the middle of a narrow stretch, cusps
// at corners, the strip where an island's rings join the wall's); for
// zigzag rows, a last ring along every boundary of the tool-centre region.
// Plain values in and out, through the kernel's entry point.
#pragma once

#include <vector>

#include "kernel/geometry.h"

namespace kernel {

/// The tool-centre region at `depth` inside the centre regions: each shrunk
/// by the depth, the pieces together. False when an offset fails.
bool ShrinkRegions(const std::vector<Region>& regions, double depth, std::vector<Region>* out,
                   const GeometryTolerance& tolerance);

/// What of `a` lies outside every region of `b`. False when a boolean fails.
bool SubtractRegions(const std::vector<Region>& a, const std::vector<Region>& b, std::vector<Region>* out,
                     const GeometryTolerance& tolerance);

/// The area of a region list (islands taken off).
double RegionsArea(const std::vector<Region>& regions);

/// The rings a contour-parallel pocket of the centre regions needs between
/// its rings `step` apart for a tool that reaches `reach` from its centre:
/// the boundaries of the centre regions shrunk to the depths between two
/// rings, only of the pieces that hold material no ring reaches, each ring
/// a closed contour. False when an offset or a boolean fails.
bool RestRings(const std::vector<Region>& centres, double step, double reach, std::vector<Contour>* rings,
               const GeometryTolerance& tolerance);

/// The last check of a pocket path: rows across the centre regions (turned
/// by `angle`), no more than `step` and 1.8 times `reach` apart; every part
/// of a row that no cut of the moves passes within a tenth of `reach` is
/// cut as a move of its own. With a ring along every boundary of the
/// centre regions among the moves, every point the tool can reach is then
/// within `reach` of a cut: between two rows, or a row and the boundary,
/// the nearer lies within 0.9 `reach`.
void AppendRowRestCuts(const std::vector<Region>& centres, double step, double reach, double angle,
                       std::vector<PocketMove>* moves);

/// Checks a pocket path against the centre regions' boundaries: a feed
/// link that leaves the regions (across a corner of an island's clearance,
/// say) becomes a retract, a rapid and a plunge. False when a piece of a
/// cut, straight or arc, leaves the regions, or the tool plunges outside
/// them: the path cannot be used.
bool KeepPathInside(const std::vector<Region>& centres, std::vector<PocketMove>* moves);

/// Appends one closed ring as a cut to the moves: retract, rapid and plunge
/// at its first vertex when the tool stands elsewhere.
void AppendRingMoves(const Contour& ring, std::vector<PocketMove>* moves);

}  // namespace kernel
