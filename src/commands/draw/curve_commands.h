#pragma once
// Curve commands: drawing open and closed curves through entered points and
// replacing a curve element by a chain of lines. State functions of (drawing window, CommandEvent) that CommandStep calls.

namespace qz {

class TMDIChild;

/// The lines per span offered by 1160 (10 at start; shared by all windows).
extern int& CurveResolution;

/// Adds the lines that follow curve `index` (its first `count` through-points),
/// `resolution` lines per span, in the curve's colour, line type and width,
/// and records them as one undo step.
void CurveToLines(TMDIChild& window, int index, int count, int resolution);

/// 1130 (open) and 1140 (closed): a curve through 3 to 100 entered points;
/// End adds it, BackSpace takes back the last point.
void CurveCommand(TMDIChild& window, int event);

/// 1150: moves the through-point of a picked curve nearest to the pick to
/// where the cursor last put it.
void EditCurveCommand(TMDIChild& window, int event);

/// 1160: replaces a picked curve by 3 to 20 lines per span.
void CurveToLinesCommand(TMDIChild& window, int event);

}  // namespace qz
