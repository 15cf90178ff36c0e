#pragma once
// Lines whose direction is fixed before their end: at an entered or picked
// angle, at an angle relative to a picked line, parallel or perpendicular
// to a picked line, along the bisector of two picked lines; and lines
// tangent to circles and arcs or through points. State functions of
// (drawing window, CommandEvent) that CommandStep calls.

namespace qz {

class TMDIChild;

/// One tangent line found for 1080: from `start` to `end`; `distance` is
/// used only while the user chooses among several.
struct TangentCandidate {
  double sx = 0, sy = 0, ex = 0, ey = 0;
  double distance = 0;
};
inline constexpr int kMaxTangentCandidates = 4;

/// Appends the 0, 1 or 2 tangents from point (px, py) to the circle
/// (cx, cy, r) to `list` and raises `count`. A point on the circle gives one
/// line at right angles to the radius, 100 r / d to either side of it.
void PointCircleTangents(double px, double py, double cx, double cy, double r,
                         TangentCandidate* list, int& count);
/// Appends the common tangent of two circles for the signed radii r1 and r2
/// (equal signs: an outer tangent, opposite: an inner one), from circle 1
/// to circle 2, when it exists.
void CircleCircleTangent(double c1x, double c1y, double r1, double c2x, double c2y, double r2,
                         TangentCandidate* list, int& count);

/// 1040: a line at a typed angle or at the direction of a picked line.
void AngleLineCommand(TMDIChild& window, int event);
/// 1050: a line at an angle (at most 180 degrees either way) to a picked line.
void RelativeAngleLineCommand(TMDIChild& window, int event);
/// 1060: a line through a point, parallel to a picked line.
void ParallelLineCommand(TMDIChild& window, int event);
/// 1070: a line through a point, at right angles to a picked line.
void PerpendicularLineCommand(TMDIChild& window, int event);
/// 1080: a tangent line between two points, circles or arcs; with several
/// solutions the user clicks near the one wanted.
void TangentLineCommand(TMDIChild& window, int event);
/// 1090: a line from the crossing of two picked lines along their bisector.
void BisectorLineCommand(TMDIChild& window, int event);

}  // namespace qz
