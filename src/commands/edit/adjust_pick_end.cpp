#include "commands/edit/adjust_pick_end.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/view_transform.h"
#include "appstate/text_utils.h"

namespace qz {
namespace {

// The visible area in drawing coordinates: left, top, right, bottom.
TClipRect VisibleArea(const TMDIChild& window) {
  const auto& c = window.ClipRect;
  const tgDPoint tl = ScreenToWorld(window, static_cast<int>(c[0]), static_cast<int>(c[1]));
  const tgDPoint br = ScreenToWorld(window, static_cast<int>(c[2]), static_cast<int>(c[3]));
  return {tl.x, tl.y, br.x, br.y};
}

bool Empty(const TClipRect& r) { return !(r[0] < r[2] && r[3] < r[1]); }

// Moves the outside point with outcode `code` onto the first edge it lies
// beyond, along the line to the other point.
void ClipOnce(const TClipRect& rect, int code, tgDPoint& out, tgDPoint other) {
  const auto& [left, top, right, bottom] = rect;
  const double dx = other.x - out.x, dy = other.y - out.y;
  if (code & 1) {
    out = {left, out.y + dy * (left - out.x) / dx};
  } else if (code & 2) {
    out = {right, out.y + dy * (right - out.x) / dx};
  } else if (code & 4) {
    out = {out.x + dx * (bottom - out.y) / dy, bottom};
  } else {
    out = {out.x + dx * (top - out.y) / dy, top};
  }
}

}  // namespace

bool LineEndNearerPick(const TMDIChild& window, tgDPoint s, tgDPoint e, tgDPoint p) {
  const TClipRect rect = VisibleArea(window);
  if (!Empty(rect)) {
    // Each pass puts one point on an edge; a few passes suffice.
    for (int pass = 0; pass < 8; ++pass) {
      const int cs = RectOutcode(rect, s.x, s.y);
      const int ce = RectOutcode(rect, e.x, e.y);
      if (cs == 0 && ce == 0) break;
      if ((cs & ce) != 0) return false;
      if (cs != 0)
        ClipOnce(rect, cs, s, e);
      else
        ClipOnce(rect, ce, e, s);
    }
  }
  return PointDistance(s.x, s.y, p.x, p.y) >= PointDistance(e.x, e.y, p.x, p.y);
}

bool ArcEndNearerPick(const TMDIChild& window, tgDPoint c, double r, double startAngle,
                      double endAngle, tgDPoint p) {
  const TClipRect rect = VisibleArea(window);
  const auto& [left, top, right, bottom] = rect;
  const std::array<std::array<double, 4>, 4> edges = {{{left, top, left, bottom},
                                                       {right, top, right, bottom},
                                                       {left, bottom, right, bottom},
                                                       {left, top, right, top}}};
  std::vector<double> angles;
  for (const auto& g : edges) {
    std::array<double, 4> x{};
    if (IntersectLineCircle(g[0], g[1], g[2], g[3], c.x, c.y, r, x[0], x[1], x[2], x[3]) != 2)
      continue;
    for (int k = 0; k < 4; k += 2) {
      if (!FootWithinSegment(g[0], g[1], g[2], g[3], x[k], x[k + 1])) continue;
      if (!AngleInArc(c.x, c.y, startAngle, endAngle, x[k], x[k + 1])) continue;
      double a = PseudoAngleToRadian(VectorPseudoAngle(c.x, c.y, x[k], x[k + 1]));
      // Crossings below angle 0 of an arc that starts below 0 are taken in
      // the arc's own range, so the pieces follow the arc in order.
      if (a > endAngle) a -= kTwoPi;
      angles.push_back(a);
    }
  }
  double s = startAngle, e = endAngle;
  if (!angles.empty()) {
    angles.push_back(endAngle);
    std::sort(angles.begin(), angles.end());
    double best = 0;
    double from = startAngle;
    for (std::size_t i = 0; i < angles.size(); ++i) {
      const double d = ArcDistance(c.x, c.y, r, from, angles[i], p.x, p.y);
      if (i == 0 || d < best) {
        best = d;
        s = from;
        e = angles[i];
      }
      from = angles[i];
    }
  }
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ArcEndPoints(c.x, c.y, r, s, e, sx, sy, ex, ey);
  return PointDistance(ex, ey, p.x, p.y) <= PointDistance(sx, sy, p.x, p.y);
}

}  // namespace qz
