#pragma once
// 6030 corner: cuts or extends two picked elements to their intersection.
namespace qz {

class TMDIChild;

/// 6030: pick two lines, circles or arcs; both are trimmed to their common
/// intersection (the one nearer to the first pick) in one undo step.
void CornerCommand(TMDIChild& window, int event);

}  // namespace qz
