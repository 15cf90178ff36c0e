#pragma once
// The creating commands of the note tab and the mark tab that need no font
// or size: arrows with no, one or two bends, leader notes, balloons and
// geometric tolerance frames. State functions of (drawing window,
// CommandEvent) that CommandStep calls.

namespace qz {

class TMDIChild;

/// 5010: leader point, note position (typed or a free click), text.
void LeaderNoteCommand(TMDIChild& window, int event);
/// 5020: leader point (the arrow head), end.
void ArrowCommand(TMDIChild& window, int event);
/// 5030: leader point, bend, end.
void TwoSegmentArrowCommand(TMDIChild& window, int event);
/// 5040: leader point, two bends, end.
void ThreeSegmentArrowCommand(TMDIChild& window, int event);
/// 5050: leader point, centre, diameter (0.05-300), text ("lower,upper").
void BalloonCommand(TMDIChild& window, int event);
/// 5070: leader point, bend, frame position, datum text; the characteristic
/// is the tolerance button's choice.
void GeometricToleranceCommand(TMDIChild& window, int event);

/// The balloon diameter offered again (10 at the start of a run).
double& BalloonDiameter();

}  // namespace qz
