#pragma once
// Snapping to elements: the seven ordered snap rules of the live search
// (AutoPoint), the projection onto dimensions, annotations and marks, the
// Ctrl+click intersection, and the pick-then-snap helpers the commands call
// after an element was picked.
#include <cstdint>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// The main window's snap switches (its pointing tool bar).
struct SnapSwitches {
  bool AutoPoint = false;
  bool Vert = false;    ///< perpendicular from PickRefPoint
  bool Cross = false;   ///< intersection
  bool Side = false;    ///< end point
  bool Pole = false;    ///< quadrant point
  bool Center = false;  ///< mid point / centre
  bool On = false;      ///< nearest point on the element
};
/// The switches as the main window's buttons stand (all off without them).
SnapSwitches CurrentSnapSwitches();

/// The snap rules on the sorted candidates for cursor (x, y): true with the
/// point in (px, py) and the cursor set; false when no rule gives a point.
bool ApplySnapRules(TMDIChild& window, const SnapSwitches& sw, double x, double y, double& px,
                    double& py);

/// Projection of (x, y) onto the nearest line, circle or arc of the
/// expansion of a dimension, annotation or mark; false for other kinds or
/// an expansion without such primitives.
bool ProjectOnComplexElement(TMDIChild& window, std::int32_t index, double x, double y,
                             double& px, double& py);

/// The Ctrl+click intersection at window pixel (X, Y): true with the point
/// in InputPoint (marked on screen); beeps when no line, circle or arc is
/// near.
bool PickElement(TMDIChild& window, int X, int Y);

/// The point of the picked element (PickState) nearest to InputPoint: a
/// line's nearer end (mid point with Shift), an arc's nearer end (centre
/// with Shift), the base point or centre of the other simple kinds. Beeps
/// for other kinds and leaves x and y unchanged. Without `shiftHeld`, Shift
/// is that of the event being handled (CurrentEventShift).
void SnapToPickedElement(TMDIChild& window, double& x, double& y, bool shiftHeld);
void SnapToPickedElement(TMDIChild& window, double& x, double& y);
/// As SnapToPickedElement, but circles and arcs give the touching point of
/// a line at ReferenceAngle nearer to InputPoint (the centre with Shift).
void SnapToPickedElementAtAngle(TMDIChild& window, double& x, double& y, bool shiftHeld);
void SnapToPickedElementAtAngle(TMDIChild& window, double& x, double& y);

}  // namespace qz
