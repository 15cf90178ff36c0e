#include "commands/edit/trim_to_point.h"

#include <cmath>

#include "commands/edit/select_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"

namespace qz {
namespace {

// Erases element `index`, stores `rec` over it and draws it again.
void StoreAndRedraw(TMDIChild& window, int index, const tgDrawBase& rec) {
  tgDrawBase* e = ElementAt(window, index);
  if (e == nullptr) return;
  RedrawAs(window, index, kEraseColour);
  *e = rec;
  RedrawAs(window, index, e->Color);
}

double AngleOf(double cx, double cy, double x, double y) {
  return PseudoAngleToRadian(VectorPseudoAngle(cx, cy, x, y));
}

}  // namespace

bool TrimLineToPoint(TMDIChild& window, tgDrawBase line, tgDPoint x, tgDPoint p, int index) {
  LineBody& l = line.Line;
  double sx = l.X1, sy = l.Y1, ex = l.X2, ey = l.Y2;
  if (FootWithinSegment(l.X1, l.Y1, l.X2, l.Y2, x.x, x.y)) {
    const double toStart = PointSegmentDistance(l.X1, l.Y1, x.x, x.y, p.x, p.y);
    const double toEnd = PointSegmentDistance(x.x, x.y, l.X2, l.Y2, p.x, p.y);
    if (toStart < toEnd) {
      ex = x.x;
      ey = x.y;
    } else {
      sx = x.x;
      sy = x.y;
    }
  } else if (PointDistance(l.X1, l.Y1, x.x, x.y) < PointDistance(l.X2, l.Y2, x.x, x.y)) {
    sx = x.x;
    sy = x.y;
  } else {
    ex = x.x;
    ey = x.y;
  }
  if (PointDistance(sx, sy, ex, ey) < kGeomTolerance) return false;
  l.X1 = sx;
  l.Y1 = sy;
  l.X2 = ex;
  l.Y2 = ey;
  StoreAndRedraw(window, index, line);
  return true;
}

void TrimArcToPoint(TMDIChild& window, tgDrawBase arc, tgDPoint x, tgDPoint r, tgDPoint p,
                    int index) {
  ArcBody& a = arc.Arc;
  if (arc.Kind == EK_CIRCLE) {
    a.StartAngle = 0.0;
    a.EndAngle = kTwoPi;
  }
  double s = a.StartAngle, e = a.EndAngle;
  double angle = AngleOf(a.Cx, a.Cy, x.x, x.y);
  if (AngleInArc(a.Cx, a.Cy, s, e, x.x, x.y)) {
    if (angle > e) angle -= kTwoPi;
    const double toStart = ArcDistance(a.Cx, a.Cy, a.R, s, angle, p.x, p.y);
    const double toEnd = ArcDistance(a.Cx, a.Cy, a.R, angle, e, p.x, p.y);
    if (toStart < toEnd)
      e = angle;
    else
      s = angle;
  } else {
    double sx = 0, sy = 0, ex = 0, ey = 0;
    ArcEndPoints(a.Cx, a.Cy, a.R, s, e, sx, sy, ex, ey);
    if (PointDistance(r.x, r.y, sx, sy) < PointDistance(r.x, r.y, ex, ey)) {
      s = angle;
      if (s > e) s -= kTwoPi;
    } else {
      e = angle;
      if (e < s) s -= kTwoPi;
    }
  }
  if (std::fabs(e - s) < kGeomTolerance) {
    if (e >= kTwoPi)
      s = e - DegToRad(0.01);
    else
      e = s + DegToRad(0.01);
  }
  NormalizeArcAngles(s, e);
  a.StartAngle = s;
  a.EndAngle = e;
  arc.Kind = EK_ARC;
  StoreAndRedraw(window, index, arc);
}

}  // namespace qz
