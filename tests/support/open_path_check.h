#pragma once
// An independent check of an offset path along an open chain, for the
// tests: where the path comes nearer to the chain than the tool radius (a
// gouge), where it runs farther from it than the radius, and whether it
// crosses itself. Plain values in; it shares no code with the program's
// geometry or its offset (its own distances, its own crossing test).
#include <cstddef>
#include <string>
#include <vector>

namespace qz::testing {

/// A line from (x1, y1) to (x2, y2), or an arc between them about (cx, cy),
/// counter-clockwise when `ccw` (an arc whose ends meet is a whole circle).
struct PathPiece {
  bool Arc = false;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  double Cx = 0, Cy = 0;
  bool Ccw = false;
};

struct OpenPathReport {
  std::size_t Points = 0;   ///< path points looked at
  double Nearest = 0;       ///< the smallest distance of a path point from the chain
  double Farthest = 0;      ///< the largest one
  std::string NearestAt;    ///< "x,y" of the nearest point
  bool Crosses = false;     ///< the path crosses or touches itself (not at a shared end)
  std::string CrossingAt;   ///< "x,y" of a crossing
  bool StartsLeft = false;  ///< the path's first point lies left of the chain's first piece
};

/// Samples the path every `step` (arcs finely enough for the crossing test)
/// and measures each sample's distance from the chain exactly.
OpenPathReport CheckOpenPath(const std::vector<PathPiece>& chain, const std::vector<PathPiece>& path,
                             double step = 0.02);

/// Distance of a point from the nearest piece of the chain.
double ChainDistance(const std::vector<PathPiece>& chain, double x, double y);

}  // namespace qz::testing
