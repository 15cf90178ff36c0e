#include "commands/snapping.h"

#include <cmath>

#include "commands/command_protocol.h"
#include "commands/picking.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/screen_primitives.h"
#include "render/view_transform.h"
#include "render/render_state.h"

namespace qz {

namespace {

bool IsLine(const tgDrawBase& e) { return e.Kind == EK_LINE; }
bool IsRound(const tgDrawBase& e) { return e.Kind == EK_CIRCLE || e.Kind == EK_ARC; }
bool IsBasePointKind(const tgDrawBase& e) { return e.Kind == EK_POINT || e.Kind == EK_SYMBOL; }

bool Within(double px, double py, double x, double y, double tol) {
  return PointDistance(px, py, x, y) < tol;
}

// The intersection of two lines, circles or arcs (lines infinite, arcs full
// circles) nearer to (rx, ry), the second on a tie; false for any other
// pairing or when they do not meet.
bool IntersectPair(const tgDrawBase& a, const tgDrawBase& z, double rx, double ry, double& px,
                   double& py) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int n = 0;
  if (IsLine(a) && IsLine(z)) {
    n = IntersectLines(a.Line.X1, a.Line.Y1, a.Line.X2, a.Line.Y2, z.Line.X1, z.Line.Y1,
                       z.Line.X2, z.Line.Y2, x1, y1);
  } else if (IsLine(a) && IsRound(z)) {
    n = IntersectLineCircle(a.Line.X1, a.Line.Y1, a.Line.X2, a.Line.Y2, z.Arc.Cx, z.Arc.Cy,
                            z.Arc.R, x1, y1, x2, y2);
  } else if (IsRound(a) && IsLine(z)) {
    n = IntersectLineCircle(z.Line.X1, z.Line.Y1, z.Line.X2, z.Line.Y2, a.Arc.Cx, a.Arc.Cy,
                            a.Arc.R, x1, y1, x2, y2);
  } else if (IsRound(a) && IsRound(z)) {
    n = IntersectCircles(a.Arc.Cx, a.Arc.Cy, a.Arc.R, z.Arc.Cx, z.Arc.Cy, z.Arc.R, x1, y1, x2,
                         y2);
  }
  if (n <= 0) return false;
  if (n == 1) {
    px = x1;
    py = y1;
  } else {
    NearerPoint(x1, y1, x2, y2, rx, ry, px, py);
  }
  return true;
}

// Intersection of the nearest candidate with the later ones in turn.
bool CandidateIntersection(TMDIChild& w, double rx, double ry, double& px, double& py) {
  if (w.PickCandidateCount < 2) return false;
  const tgDrawBase& a = w.Elements[static_cast<std::size_t>(w.PickCandidates[0])];
  for (int k = 1; k < w.PickCandidateCount; ++k) {
    const tgDrawBase& z = w.Elements[static_cast<std::size_t>(w.PickCandidates[k])];
    if (IntersectPair(a, z, rx, ry, px, py)) return true;
  }
  return false;
}

void RadialPoint(double cx, double cy, double r, double x, double y, double& px, double& py) {
  double ux = 1, uy = 0;
  const double d = std::hypot(x - cx, y - cy);
  if (d > 0) {
    ux = (x - cx) / d;
    uy = (y - cy) / d;
  }
  px = cx + r * ux;
  py = cy + r * uy;
}

void EllipsePoint(const EllipseBody& el, double t, double& px, double& py) {
  double vx = el.LengthX / 2 * std::cos(t), vy = el.LengthY / 2 * std::sin(t);
  if (el.Rotation != 0) RotateVector(vx, vy, vx, vy, el.Rotation);
  px = el.Cx + vx;
  py = el.Cy + vy;
}

}  // namespace

SnapSwitches CurrentSnapSwitches() {
  const ToolSwitches& b = MainToolSwitches();
  SnapSwitches s;
  s.AutoPoint = b.AutoPoint;
  s.Vert = b.VertPoint;
  s.Cross = b.CrossPoint;
  s.Side = b.SidePoint;
  s.Pole = b.PolePoint;
  s.Center = b.CenterPoint;
  s.On = b.OnPoint;
  return s;
}

bool ApplySnapRules(TMDIChild& w, const SnapSwitches& sw, double x, double y, double& px,
                    double& py) {
  if (w.PickCandidateCount <= 0) return false;
  const double tol = PickTolerance(w);
  const std::int32_t xi = w.PickCandidates[0];
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(xi)];

  // 1. base points and projections
  if (e.Kind >= 16) {
    if (ProjectOnComplexElement(w, xi, x, y, px, py)) {
      w.Cursor = CUR_ON;
      return true;
    }
  } else if (IsBasePointKind(e)) {
    px = e.D[0];
    py = e.D[1];
    return true;
  } else if (w.PickCandidateCount >= 2) {
    const tgDrawBase& second = w.Elements[static_cast<std::size_t>(w.PickCandidates[1])];
    if (IsBasePointKind(second)) {
      px = second.D[0];
      py = second.D[1];
      w.Cursor = CUR_DEFAULT;
      return true;
    }
  }

  // 2. perpendicular from the reference point
  if (sw.Vert && (w.InputFlags & IF_REF_POINT)) {
    const double rx = w.PickRefPoint.x, ry = w.PickRefPoint.y;
    bool found = false;
    double qx = 0, qy = 0;
    if (IsLine(e)) {
      double ux, uy;
      UnitVector(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, ux, uy);
      found = IntersectLines(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, rx, ry, rx + 100 * uy,
                             ry - 100 * ux, qx, qy) == 1;
    } else if (IsRound(e)) {
      const double d = PointDistance(rx, ry, e.Arc.Cx, e.Arc.Cy);
      if (d >= kGeomTolerance) {
        const double ux = (e.Arc.Cx - rx) / d, uy = (e.Arc.Cy - ry) / d;
        NearerPoint(rx + (d - e.Arc.R) * ux, ry + (d - e.Arc.R) * uy, rx + (d + e.Arc.R) * ux,
                    ry + (d + e.Arc.R) * uy, x, y, qx, qy);
        found = true;
      }
    }
    if (found && Within(qx, qy, x, y, tol)) {
      px = qx;
      py = qy;
      w.Cursor = CUR_VERTICAL;
      return true;
    }
  }

  // 3. intersection of the two nearest
  if (sw.Cross && w.PickCandidateCount >= 2) {
    double qx = 0, qy = 0;
    if (CandidateIntersection(w, x, y, qx, qy) && Within(qx, qy, x, y, tol)) {
      px = qx;
      py = qy;
      w.Cursor = CUR_CROSS;
      return true;
    }
  }

  // 4. end point
  if (sw.Side) {
    bool found = false;
    if (IsLine(e)) {
      if (Within(e.Line.X1, e.Line.Y1, x, y, tol) || Within(e.Line.X2, e.Line.Y2, x, y, tol)) {
        NearerPoint(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, x, y, px, py);
        found = true;
      }
    } else if (e.Kind == EK_ARC) {
      double sx, sy, ex, ey;
      ArcEndPoints(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle, sx, sy, ex, ey);
      if (Within(sx, sy, x, y, tol)) {
        px = sx;
        py = sy;
        found = true;
      } else if (Within(ex, ey, x, y, tol)) {
        px = ex;
        py = ey;
        found = true;
      }
    } else if (e.Kind == EK_ELLIPSE &&
               (e.Ellipse.StartParam != 0 || e.Ellipse.EndParam != kTwoPi)) {
      double sx, sy, ex, ey;
      EllipsePoint(e.Ellipse, e.Ellipse.StartParam, sx, sy);
      EllipsePoint(e.Ellipse, e.Ellipse.EndParam, ex, ey);
      if (Within(sx, sy, x, y, tol) || Within(ex, ey, x, y, tol)) {
        NearerPoint(sx, sy, ex, ey, x, y, px, py);
        found = true;
      }
    }
    if (found) {
      w.Cursor = CUR_SIDE;
      return true;
    }
  }

  // 5. quadrant point
  if (sw.Pole && IsRound(e)) {
    const double cx = e.Arc.Cx, cy = e.Arc.Cy, r = e.Arc.R;
    const double q[4][2] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
    for (const auto& p : q) {
      if (Within(p[0], p[1], x, y, tol)) {
        px = p[0];
        py = p[1];
        w.Cursor = CUR_POLE;
        return true;
      }
    }
  }

  // 6. mid point and centre
  if (sw.Center) {
    if (IsLine(e)) {
      const double mx = (e.Line.X1 + e.Line.X2) / 2, my = (e.Line.Y1 + e.Line.Y2) / 2;
      if (Within(mx, my, x, y, tol)) {
        px = mx;
        py = my;
        w.Cursor = CUR_CENTER;
        return true;
      }
    } else if (IsRound(e) || e.Kind == EK_ELLIPSE) {
      px = e.D[0];
      py = e.D[1];
      w.Cursor = CUR_ARC_CENTER;
      return true;
    }
  }

  // 7. on the element
  if (sw.On) {
    if (IsLine(e)) {
      double ux, uy, qx = 0, qy = 0;
      UnitVector(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, ux, uy);
      if (IntersectLines(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, x - 100 * uy, y + 100 * ux,
                         x + 100 * uy, y - 100 * ux, qx, qy) == 1 &&
          Within(qx, qy, x, y, tol)) {
        px = qx;
        py = qy;
        w.Cursor = CUR_ON;
        return true;
      }
    } else if (IsRound(e)) {
      RadialPoint(e.Arc.Cx, e.Arc.Cy, e.Arc.R, x, y, px, py);
      w.Cursor = CUR_ON;
      return true;
    }
  }
  return false;
}

bool ProjectOnComplexElement(TMDIChild& w, std::int32_t index, double x, double y, double& px,
                             double& py) {
  ClearDrawBuf(w);
  if (index < 0 || index >= w.ElementCount) return false;
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  const int k = e.Kind;
  const bool complex = (k >= 16 && k <= 25 && k != 20) || (k >= 33 && k <= 38) || k == 48 ||
                       k == 49;
  if (!complex || !ExpandElement(w, e)) return false;
  int best = -1;
  double bestD = kNoDistance;
  const int n = DrawBufCount(w);
  for (int i = 0; i < n; ++i) {
    const tgDrawBuf& b = DrawBufEntry(w, i);
    const auto& d = b.D;
    double v;
    if (b.Kind == DB_LINE)
      v = PointSegmentDistance(d[0], d[1], d[2], d[3], x, y);
    else if (b.Kind == DB_CIRCLE)
      v = CircleDistance(d[0], d[1], d[2], x, y);
    else if (b.Kind == DB_ARC)
      v = ArcDistance(d[0], d[1], d[2], d[3], d[4], x, y);
    else
      continue;
    if (v < bestD) {
      bestD = v;
      best = i;
    }
  }
  if (best < 0) return false;
  const tgDrawBuf& b = DrawBufEntry(w, best);
  if (b.Kind == DB_LINE)
    PerpendicularFoot(b.D[0], b.D[1], b.D[2], b.D[3], x, y, px, py);
  else
    RadialPoint(b.D[0], b.D[1], b.D[2], x, y, px, py);
  return true;
}

bool PickElement(TMDIChild& w, int X, int Y) {
  const tgDPoint c = ScreenToWorld(w, X, Y);
  const double tol = IntersectTolerance(w);
  w.PickCandidateCount = 0;
  for (std::int32_t i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (!IsLine(e) && !IsRound(e)) continue;
    if (!IsPickable(w, i, e)) continue;
    const double d = ElementDistance(w, i, c.x, c.y);
    if (!(d < tol)) continue;
    w.PickCandidates[w.PickCandidateCount] = i;
    w.PickDistances[w.PickCandidateCount] = d;
    if (++w.PickCandidateCount >= kMaxPickCandidates) break;
  }
  w.PickCycle = 0;
  if (w.PickCandidateCount == 0) {
    platform::Beep();
    return false;
  }
  // Stable sort by distance (equal distances keep element order).
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < w.PickCandidateCount; ++i) {
      if (w.PickDistances[i] > w.PickDistances[i + 1]) {
        std::swap(w.PickDistances[i], w.PickDistances[i + 1]);
        std::swap(w.PickCandidates[i], w.PickCandidates[i + 1]);
        swapped = true;
      }
    }
  }
  double px = 0, py = 0;
  if (!CandidateIntersection(w, c.x, c.y, px, py)) return false;
  if (!Within(px, py, c.x, c.y, tol)) return false;
  w.InputPoint = {px, py};
  MarkSnapPoint(w, px, py);
  return true;
}

void SnapToPickedElement(TMDIChild& w, double& x, double& y, bool shiftHeld) {
  if (w.PickState < 0 || w.PickState >= w.ElementCount) {
    platform::Beep();
    return;
  }
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(w.PickState)];
  const double rx = w.InputPoint.x, ry = w.InputPoint.y;
  if (IsLine(e)) {
    if (shiftHeld) {
      x = (e.Line.X1 + e.Line.X2) / 2;
      y = (e.Line.Y1 + e.Line.Y2) / 2;
    } else {
      NearerPoint(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, rx, ry, x, y);
    }
  } else if (e.Kind == EK_ARC) {
    if (shiftHeld) {
      x = e.Arc.Cx;
      y = e.Arc.Cy;
    } else {
      double sx, sy, ex, ey;
      ArcEndPoints(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle, sx, sy, ex, ey);
      NearerPoint(sx, sy, ex, ey, rx, ry, x, y);
    }
  } else if (e.Kind <= EK_ELLIPSE) {
    x = e.D[0];
    y = e.D[1];
  } else {
    platform::Beep();
  }
}

void SnapToPickedElementAtAngle(TMDIChild& w, double& x, double& y, bool shiftHeld) {
  if (w.PickState < 0 || w.PickState >= w.ElementCount) {
    platform::Beep();
    return;
  }
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(w.PickState)];
  if (IsLine(e)) {
    SnapToPickedElement(w, x, y, shiftHeld);
  } else if (IsRound(e)) {
    if (shiftHeld) {
      x = e.Arc.Cx;
      y = e.Arc.Cy;
    } else {
      const double a = w.ReferenceAngle, r = e.Arc.R;
      NearerPoint(e.Arc.Cx - r * std::sin(a), e.Arc.Cy + r * std::cos(a),
                  e.Arc.Cx + r * std::sin(a), e.Arc.Cy - r * std::cos(a), w.InputPoint.x,
                  w.InputPoint.y, x, y);
    }
  } else if (e.Kind <= EK_ELLIPSE) {
    x = e.D[0];
    y = e.D[1];
  } else {
    platform::Beep();
  }
}

void SnapToPickedElement(TMDIChild& w, double& x, double& y) {
  SnapToPickedElement(w, x, y, CurrentEventShift());
}

void SnapToPickedElementAtAngle(TMDIChild& w, double& x, double& y) {
  SnapToPickedElementAtAngle(w, x, y, CurrentEventShift());
}

}  // namespace qz
