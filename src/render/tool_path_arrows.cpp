#include "render/tool_path_arrows.h"

#include <cmath>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/dim_working_sizes.h"
#include "render/screen_primitives.h"

namespace qz {

namespace {

double HeadLength(const TMDIChild& w) { return w.DimWorkingSizes[DWS_ARROW_LENGTH] / 2; }
// The head is W wide in all: W/2 on either side, W the arrow half width.
double HeadSide(const TMDIChild& w) { return w.DimWorkingSizes[DWS_ARROW_HALF_WIDTH] / 2; }

void Head(TMDIChild& w, double tx, double ty, double bx, double by, double nx, double ny) {
  const double s = HeadSide(w);
  const double w1x = bx + nx * s, w1y = by + ny * s;
  const double w2x = bx - nx * s, w2y = by - ny * s;
  DrawLine(w, tx, ty, w1x, w1y);
  DrawLine(w, tx, ty, w2x, w2y);
  DrawLine(w, w1x, w1y, w2x, w2y);
}

}  // namespace

void DrawArrowSegment(TMDIChild& w, double x1, double y1, double x2, double y2) {
  double ux = 0, uy = 0;
  UnitVector(x1, y1, x2, y2, ux, uy);
  const double l = HeadLength(w);
  Head(w, x2, y2, x2 - ux * l, y2 - uy * l, -uy, ux);
  DrawLine(w, x1, y1, x2, y2);
}

void DrawArcArrow(TMDIChild& w, double cx, double cy, double r, double start, double end,
                  bool clockwise) {
  DrawArc(w, cx, cy, r, start, end);
  const double a = clockwise ? start : end;
  const double tx = cx + r * std::cos(a), ty = cy + r * std::sin(a);
  double ux = 0, uy = 0;
  UnitVector(cx, cy, tx, ty, ux, uy);
  // The base lies behind the tip, against the direction of travel.
  const double dx = clockwise ? -uy : uy, dy = clockwise ? ux : -ux;
  const double l = HeadLength(w);
  Head(w, tx, ty, tx + dx * l, ty + dy * l, -dy, dx);
}

void DrawToolSweep(TMDIChild& w, double x1, double y1, double x2, double y2, double r) {
  if (PointDistance(x1, y1, x2, y2) < 0.00005) return;
  DrawArrowSegment(w, x1, y1, x2, y2);
  double ux = 0, uy = 0;
  UnitVector(x1, y1, x2, y2, ux, uy);
  DrawArc(w, x1, y1, r, 0, kTwoPi);
  DrawArc(w, x2, y2, r, 0, kTwoPi);
  DrawLine(w, x1 + r * uy, y1 - r * ux, x2 + r * uy, y2 - r * ux);
  DrawLine(w, x1 - r * uy, y1 + r * ux, x2 - r * uy, y2 + r * ux);
}

}  // namespace qz
