#pragma once
// Corner geometry of the chamfer and the fillet: the chamfer candidates of two
// elements (lines and full circles), the meeting point of a line or circle
// with a circle, and the point beyond another. Drawing units, y upward; a line
// is its two end points, a circle its centre and radius. Stateless apart from
// the candidate list the caller passes in.

#include <array>

namespace qz {

/// Range a chamfer size or fillet radius must lie in to be accepted.
inline constexpr double kCornerSizeMin = 0.00005;
inline constexpr double kCornerSizeMax = 1000.0;

/// One chamfer: the point on element 1 (p1), the point on element 2 (p2),
/// a reference point M (the midpoint of p1 and p2 when made) and a distance.
struct ChamferCandidate {
  double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
  double mx = 0, my = 0;
  double distance = 0;
};

/// Up to 8 chamfer candidates; appends beyond the capacity are dropped.
struct ChamferCandidateList {
  static constexpr int kCapacity = 8;
  std::array<ChamferCandidate, kCapacity> items{};
  int count = 0;
  /// Appends the pair p1-p2 with M at its midpoint; false when full.
  bool Append(double p1x, double p1y, double p2x, double p2y);
};

/// A line segment given by its two ends.
struct CornerLine {
  double x1, y1, x2, y2;
};

/// A full circle.
struct CornerCircle {
  double cx, cy, r;
};

/// Appends the 4 chamfers of size c about the crossing X of the two infinite
/// lines, pairing (A1,B1), (A1,B2), (A2,B1), (A2,B2) where A and B are the
/// points at distance c from X on line 1 and line 2. Parallel lines append nothing.
void ChamferCandidatesLineLine(const CornerLine& line1, const CornerLine& line2, double c,
                               ChamferCandidateList& list);

/// Appends the chamfers of a line (element 1, p1) and a circle (element 2, p2):
/// 2 when the line touches the circle, 8 when it crosses it, none when they
/// do not meet. The pairs of a meeting point whose circle of radius c does
/// not cross the circle element in two points are left out.
void ChamferCandidatesLineCircle(const CornerLine& line, const CornerCircle& circle, double c,
                                 ChamferCandidateList& list);

/// As ChamferCandidatesLineCircle for a circle picked first: each candidate
/// holds its point on the circle as p1 and its point on the line as p2.
void ChamferCandidatesCircleLine(const CornerLine& line, const CornerCircle& circle, double c,
                                 ChamferCandidateList& list);

/// Appends the chamfers of two circles: 2 when they touch, 8 when they cross,
/// none when they do not meet; pairs from a crossing that does not give two
/// points on both circles are left out.
void ChamferCandidatesCircleCircle(const CornerCircle& circle1, const CornerCircle& circle2,
                                   double c, ChamferCandidateList& list);

/// Where the infinite line meets the circle: the one point, or of two the one
/// nearer to (qx, qy) (the second on a tie); when they do not meet, the foot
/// of the perpendicular from the centre on the line.
void LineCircleMeetPoint(const CornerLine& line, const CornerCircle& circle, double qx, double qy,
                         double& ox, double& oy);

/// Where two circles meet: the one point, or of two the one nearer to
/// (qx, qy); when they do not meet, the middle of the narrowest gap between
/// them. Concentric circles that do not meet give the centre of the first.
void CircleCircleMeetPoint(const CornerCircle& circle1, const CornerCircle& circle2, double qx,
                           double qy, double& ox, double& oy);

/// B + d times the unit vector from A to B; coincident A and B give B.
void PointBeyond(double ax, double ay, double bx, double by, double d, double& ox, double& oy);

}  // namespace qz
