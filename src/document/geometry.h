#pragma once
// Plane-geometry primitives of the drawing document: distances, rotations,
// line equations, projections onto segments, pseudo-angles and arc-range
// tests, intersections. Drawing units, y upward, angles in radians counter-
// clockwise from +x, arcs counter-clockwise from start to end. Stateless;
// nothing allocates. Out-parameters that a result does not fill are left
// unchanged.
//
// The pseudo-angle is a trigonometry-free direction code in [0, 4]: the
// quadrant number plus tan of half the angle within the quadrant; 4.0 is a
// full turn, equivalent to 0.

namespace qz {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kThreeHalfPi = 4.71238898038469;
/// Coincidence, degeneracy, parallelism and tangency tolerance.
inline constexpr double kGeomTolerance = 0.00005;

/// Nearest integer as a double, halves away from zero; x within the int32 range.
double RoundToNearest(double x);
double DegToRad(double degrees);
double RadToDeg(double radians);

/// (x, y) rotated counter-clockwise by angle about (cx, cy).
void RotatePoint(double x, double y, double cx, double cy, double angle, double& ox, double& oy);
void RotatePointInPlace(double& x, double& y, double cx, double cy, double angle);
/// (vx, vy) rotated counter-clockwise about the origin.
void RotateVector(double vx, double vy, double& ox, double& oy, double angle);

/// The distance; 0 when the squared distance is below 1e-10.
/// 1 with the centre and radius of the circle through three points; 0 when
/// they are collinear (|determinant| below 0.00005), the outputs untouched.
/// The circle commands and their previews both ask it, so that a preview
/// never shows a circle the command then refuses.
int CircleThrough3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                         double& cx, double& cy, double& r);
double PointDistance(double x1, double y1, double x2, double y2);
/// The point nearer to (rx, ry); the second on a tie.
void NearerPoint(double x1, double y1, double x2, double y2, double rx, double ry, double& ox,
                 double& oy);
/// Length of p1->p2 and the unit vector; coincident points give (0, 0) and 1e-5.
double UnitVector(double x1, double y1, double x2, double y2, double& ux, double& uy);
/// Normalised a x + b y + c = 0 through two distinct points; (a, b) the left normal.
void LineEquation(double x1, double y1, double x2, double y2, double& a, double& b, double& c);
/// Distance of p from the directed line p1->p2, positive on its left.
double SignedLineDistance(double x1, double y1, double x2, double y2, double px, double py);
bool IsLeftOfLine(double x1, double y1, double x2, double y2, double px, double py);
/// Foot of the perpendicular from the origin and the unit direction (b, -a).
void LineBaseAndDirection(double a, double b, double c, double& bx, double& by, double& ux,
                          double& uy);
/// Foot of the perpendicular from p on the line p1p2.
void PerpendicularFoot(double x1, double y1, double x2, double y2, double px, double py,
                       double& fx, double& fy);
/// Foot strictly inside the segment (t in (0, 1)); true for a degenerate segment.
bool FootWithinSegment(double x1, double y1, double x2, double y2, double px, double py);
/// As FootWithinSegment, and the foot at least 0.1 from both ends.
bool FootWithinSegmentInterior(double x1, double y1, double x2, double y2, double px, double py);
/// t in [-0.00005, 1.00005]; false for a degenerate segment.
bool FootOnSegment(double x1, double y1, double x2, double y2, double px, double py);
/// -1 before the start, 1 past the end, 0 on the segment or for a degenerate one.
int FootSideOfSegment(double x1, double y1, double x2, double y2, double px, double py);
/// Distance from p to the segment.
double PointSegmentDistance(double x1, double y1, double x2, double y2, double px, double py);
/// |distance(centre, p) - r|.
double CircleDistance(double cx, double cy, double r, double px, double py);
/// Distance to the arc: to the circle inside its range, else to the nearer end.
double ArcDistance(double cx, double cy, double r, double startAngle, double endAngle, double px,
                   double py);

/// Radians (within [-4 pi, 4 pi]) to a pseudo-angle.
double RadianToPseudoAngle(double angle);
/// Pseudo-angle to radians; 4.0 (and any integer part outside 0-3) gives 0.
double PseudoAngleToRadian(double p);
/// The point of the circle at pseudo-angle p.
void PseudoAnglePoint(double cx, double cy, double r, double p, double& ox, double& oy);
/// Pseudo-angle of the direction p1->p2; near-axis directions snap; coincident points give 1.0.
double VectorPseudoAngle(double x1, double y1, double x2, double y2);
/// centre + r (cos, sin) of both angles.
void ArcEndPoints(double cx, double cy, double r, double startAngle, double endAngle, double& sx,
                  double& sy, double& ex, double& ey);
/// Brings an arc's angles into their stored form (start below end, within about one turn).
void NormalizeArcAngles(double& startAngle, double& endAngle);
/// `v` plus the fewest whole turns that bring it to `least` or above (above
/// it when `strict`): what `while (v < least) v += turn` ends at, in one step.
/// A value or bound that is not finite comes back unchanged (the loop would
/// not end on it; nor on a value so large that a turn no longer changes it).
double AddTurnsUpTo(double v, double least, double turn, bool strict = false);
/// Direction centre->p strictly inside the arc's range.
bool AngleInArc(double cx, double cy, double startAngle, double endAngle, double px, double py);
/// As AngleInArc, and not within 0.1 degree of either end.
bool AngleInArcInterior(double cx, double cy, double startAngle, double endAngle, double px,
                        double py);
/// As AngleInArc but inclusive with 0.00005 of pseudo-angle slack.
bool AngleInArcTolerant(double cx, double cy, double startAngle, double endAngle, double px,
                        double py);

/// The box of the elliptic arc centre + a cos t (cos r, sin r) + b sin t
/// (-sin r, cos r) for t from `start` to `end` (a and b the half axes, r
/// the rotation): its two end points and the axis extremes the arc passes.
/// From a turn up it is the whole ellipse's box; with `end` below `start`
/// nothing lies between, and the box is that of the end points (what the
/// screen draws of such an arc).
void EllipseArcBox(double cx, double cy, double rotation, double a, double b, double start,
                   double end, double& xmin, double& ymin, double& xmax, double& ymax);

/// 1 and the intersection of two infinite lines, 0 when parallel.
int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, double& ox, double& oy);
/// 0, 1 or 2 points of the infinite line p1p2 and the circle, first along p1->p2.
int IntersectLineCircle(double x1, double y1, double x2, double y2, double cx, double cy,
                        double r, double& ox1, double& oy1, double& ox2, double& oy2);
/// 0, 1 or 2 points of two circles; the first left of c1->c2, the second right.
int IntersectCircles(double cx1, double cy1, double r1, double cx2, double cy2, double r2,
                     double& ox1, double& oy1, double& ox2, double& oy2);

}  // namespace qz
