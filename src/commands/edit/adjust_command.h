#pragma once
// 6000 adjust and 6010 multi-adjust: the nearer end of a line, circle or arc
// moves to a reference element, to a point, or by a typed increment.
namespace qz {

class TMDIChild;

/// The increment typed at the reference step of adjust: a length for a
/// line, degrees for a circle or arc. Kept for the whole program, 0 at start.
double& AdjustIncrement();

/// 6000: pick the element, then a reference (line, circle, arc, point,
/// symbol or free point) or type an increment; one undo step; restarts.
void AdjustCommand(TMDIChild& window, int event);
/// 6010: pick a reference line, circle or arc once, then any number of
/// elements, each adjusted to it in its own undo step.
void MultiAdjustCommand(TMDIChild& window, int event);

}  // namespace qz
