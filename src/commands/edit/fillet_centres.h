#pragma once
// Centres of the circles of a given radius that touch two lines, a line and
// a circle, or two circles. Lines are infinite, circles full; drawing units.

#include <array>

namespace qz {

/// One centre; `extra` is carried for callers and left alone here.
struct TangentCentre {
  double x = 0, y = 0, extra = 0, distance = 0;
};

/// Up to 8 centres; appends beyond the capacity are dropped.
struct TangentCentreList {
  static constexpr int kCapacity = 8;
  std::array<TangentCentre, kCapacity> items{};
  int count = 0;
  bool Append(double x, double y);
};

/// Appends the 4 centres of radius-r circles touching the lines through
/// (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4), in the order: right of both, left of
/// both, right of the first and left of the second, the reverse. Parallel
/// lines append nothing.
void TangentCentresLineLine(double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4, double r, TangentCentreList& list);

/// Appends up to 8 centres touching the line and the circle (cx, cy, R):
/// left then right of the line touching from outside, then from inside.
/// A single touching position (two centres coinciding) appends nothing.
void TangentCentresLineCircle(double x1, double y1, double x2, double y2, double cx, double cy,
                              double R, double r, TangentCentreList& list);

/// Appends up to 8 centres touching both circles: outside both, inside both,
/// enclosing or inside the first and outside the second, the reverse.
/// Concentric circles append nothing.
void TangentCentresCircleCircle(double cx1, double cy1, double R1, double cx2, double cy2,
                                double R2, double r, TangentCentreList& list);

}  // namespace qz
