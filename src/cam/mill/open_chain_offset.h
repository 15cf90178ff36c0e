#pragma once
// The offset of an open chain of lines and arcs: every entry moved sideways,
// convex joints rounded about the original joint, the loops that the moved
// entries make cut out and the joints trimmed to their intersections. The
// offset is made in passes (0.01, then 2.0 at a time, the rest last), so a
// joining arc of one pass grows with the next. A result that would come
// nearer to the chain than the distance is cut where it leaves the circles
// of that radius about the chain's two ends (the tool cannot stand beside
// a first or last entry shorter than the distance behind a convex corner,
// but goes round the corners); one that still comes nearer (the tool
// cannot pass there) or that crosses itself is refused: nothing of it is
// used.
#include <string>
#include <vector>

#include "commands/contour/contour_search.h"

namespace qz {

enum class OpenOffsetResult {
  kDone,
  kTooSmall,       ///< |distance| below 0.00005: nothing happens, no message
  kTooManyEntries, ///< a pass reached 5000 entries ("輪郭構成要素超過")
  kFailed,         ///< an empty chain, or fewer than 2 entries survive the loop removal or trimming
  kToolCannotPass, ///< the result comes nearer than the distance or crosses itself
};

/// Offsets `chain` in place by `d` to the left of its travel (a negative d
/// to the right). A chain of one entry is offset as well (the milling of
/// one line); the contour offset command asks for two itself. On any
/// result but kDone the chain is left unchanged.
OpenOffsetResult OffsetOpenChainQuiet(std::vector<tgCont>& chain, double d);

/// The message a result is shown with (UTF-8; empty for kDone and kTooSmall).
const char* OpenOffsetMessage(OpenOffsetResult result);

/// Whether an entry crosses a later one that is not its neighbour.
bool ChainCrossesItself(const std::vector<tgCont>& chain);
/// Whether a closed chain crosses itself: any two entries that are not
/// neighbours, the last and the first being neighbours too.
bool ClosedChainCrossesItself(const std::vector<tgCont>& chain);

/// Whether the tool, running `path` (the chain offset by `d` as
/// OffsetOpenChainQuiet gives it), passes over a gap it does not fit: at
/// a joint of the path it stands on two convex corners (or convex arcs) of
/// the chain with at least three pieces between them that it runs along
/// nowhere, the walls and floor of the gap it cannot come down into. A
/// detail of an inside corner (a chamfer, a step, a notch of two pieces)
/// is passed over as the corner itself is, and a gap exactly as wide as
/// the tool is milled.
bool ToolBridgesAGap(const std::vector<tgCont>& chain, const std::vector<tgCont>& path, double d);

/// OffsetOpenChainQuiet, and a failure shown with its message; true on
/// success.
bool OffsetOpenChain(std::vector<tgCont>& chain, double d);

}  // namespace qz
