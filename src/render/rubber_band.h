#pragma once
// Rubber-band previews: the XOR shapes an interactive command shows while
// it waits for its next point. Every preview draws in pmNotXor in palette
// colour 22, so drawing a shape twice removes it, and leaves the pen mode at
// pmCopy. The event mask combines 1 reset, 2 start, 4 second point, 8 erase
// (draw the last shape again) and 16 draw (at the given point). Per-mode
// state is shared by all windows: one preview runs at a time.
//
// Also the temporary preview list (up to eight candidate lines, circles and
// arcs) and the pick marker.
#include <cstdint>

namespace qz {

class TMDIChild;

/// Event bits of a preview call.
enum RubberEvent : int {
  RB_RESET = 1,
  RB_START = 2,
  RB_SECOND = 4,
  RB_ERASE = 8,
  RB_DRAW = 16,
};

/// Calls the preview of the window's RubberMode at its InputPoint.
void DrawRubberBand(TMDIChild& window, int events);
/// Erases the shown preview; RubberMode 0, pen mode copy.
void EraseRubberBand(TMDIChild& window);

// The preview functions of modes 2 to 17.
void RubberLine(TMDIChild& window, double x, double y, int events);         // 2
void RubberHVLine(TMDIChild& window, double x, double y, int events);       // 3
void RubberBox(TMDIChild& window, double x, double y, int events);          // 4
void RubberZoomBox(TMDIChild& window, double x, double y, int events);      // 5
void RubberCentreBox(TMDIChild& window, double x, double y, int events);    // 6
void RubberImageBox(TMDIChild& window, double x, double y, int events);     // 7
void RubberAngleLine(TMDIChild& window, double x, double y, int events);    // 8
void RubberCurve(TMDIChild& window, double x, double y, int events);        // 9
void RubberCurveEdit(TMDIChild& window, double x, double y, int events);    // 10
void RubberCircle(TMDIChild& window, double x, double y, int events);       // 11
void RubberToolCircle(TMDIChild& window, double x, double y, double radius, int events);  // 12
/// Mode 30: the footprint of the tool (radius; below 0 keeps the last one)
/// moved from the anchor to the cursor. RB_RESET or RB_START anchors it.
/// While MillMouseCtrlButton is down the cursor end is kept horizontal or
/// vertical from the anchor.
void RubberToolSweep(TMDIChild& window, double x, double y, double radius, int events);   // 30
void RubberCircle2P(TMDIChild& window, double x, double y, int events);     // 13
void RubberCircle3P(TMDIChild& window, double x, double y, int events);     // 14
void RubberCircleRadius(TMDIChild& window, double x, double y, double startAngle,
                        double endAngle, int events);                       // 15
void RubberCircleMove(TMDIChild& window, double x, double y, double radius, double startAngle,
                      double endAngle, int events);                         // 16
void RubberArc3P(TMDIChild& window, double x, double y, int events);        // 17

/// The curve through the entered curve points: flag 0 with the input point
/// after them (mode 9), 1 as they stand (mode 10).
void DrawCurvePreview(TMDIChild& window, int flag);

/// Toggles the pick marker (an XOR square) at a drawing point.
void DrawPickMarker(TMDIChild& window, double x, double y);

/// Temporary preview list entry kinds.
enum TempPreviewKind : int { TP_LINE = 1, TP_CIRCLE = 2, TP_ARC = 3 };
void ClearTempPreview(TMDIChild& window);
/// Adds a candidate (line: d0-d3 the ends; circle: centre, radius; arc:
/// centre, radius, start, end); a ninth is ignored.
void AddTempPreview(TMDIChild& window, int kind, double d0, double d1, double d2, double d3,
                    double d4);
/// Draws the candidates in XOR (a second call removes them).
void DrawTempPreview(TMDIChild& window);

}  // namespace qz
