#include "render/view_transform.h"

#include <cmath>

#include "document/geometry.h"
#include "document/mdi_child.h"

namespace qz {

namespace {

double HalfAway(double v) { return v >= 0 ? v + 0.5 : v - 0.5; }
double Left(const TMDIChild& w) { return w.ClipRect[0]; }
double Top(const TMDIChild& w) { return w.ClipRect[1]; }
double Right(const TMDIChild& w) { return w.ClipRect[2]; }
double Bottom(const TMDIChild& w) { return w.ClipRect[3]; }

}  // namespace

void SetClientArea(TMDIChild& window, int width, int height, bool resized) {
  window.ViewCentre[0] = width / 2;
  window.ViewCentre[1] = height / 2;
  if (resized)
    window.ClipRect = {1.0, 0.0, width - 1.0, height - 1.0};
  else
    window.ClipRect = {0.0, 0.0, double(width), double(height)};
}

ScreenPoint WorldToScreenExact(const TMDIChild& window, double x, double y) {
  const double k = window.Scale * kPixelsPerMm;
  return {x * k + (window.ViewCentre[0] + window.ViewOffset[0]),
          -y * k + (window.ViewCentre[1] + window.ViewOffset[1])};
}

ScreenPoint WorldToScreen(const TMDIChild& window, double x, double y) {
  const ScreenPoint p = WorldToScreenExact(window, x, y);
  return {HalfAway(p.x), HalfAway(p.y)};
}

tgDPoint ScreenToWorld(const TMDIChild& window, int px, int py) {
  const double k = window.Scale * kPixelsPerMm;
  return {(px - double(window.ViewCentre[0] + window.ViewOffset[0])) / k,
          -(py - double(window.ViewCentre[1] + window.ViewOffset[1])) / k};
}

tgDPoint ScreenToWorldSnapped(const TMDIChild& window, int px, int py) {
  const double k = window.Scale * kPixelsPerMm;
  const double g = window.Grid;
  const double dx = px - double(window.ViewCentre[0]) - window.ViewOffset[0];
  const double dy = py - double(window.ViewCentre[1]) - window.ViewOffset[1];
  if (!(g > 0)) return {dx / k, -dy / k};
  return {RoundToNearest(dx / k / g) * g, -RoundToNearest(dy / k / g) * g};
}

std::uint8_t ClipOutcode(const TMDIChild& window, double px, double py) {
  std::uint8_t code = 0;
  if (px > Right(window))
    code = CLIP_RIGHT;
  else if (px < Left(window))
    code = CLIP_LEFT;
  if (py < Top(window)) code |= CLIP_TOP;
  if (py > Bottom(window)) code |= CLIP_BOTTOM;
  return code;
}

bool ClipLine(const TMDIChild& window, double& x1, double& y1, double& x2, double& y2) {
  // Work on copies so that a rejected segment comes back unchanged.
  double ax = x1, ay = y1, bx = x2, by = y2;
  // Each pass puts point 2 on an edge, so four passes always settle it;
  // the bound only guards against NaN coordinates.
  for (int guard = 0; guard < 16; ++guard) {
    std::uint8_t c1 = ClipOutcode(window, ax, ay);
    std::uint8_t c2 = ClipOutcode(window, bx, by);
    if (c1 == 0 && c2 == 0) {
      x1 = ax, y1 = ay, x2 = bx, y2 = by;
      return true;
    }
    if (c1 & c2) return false;
    if (c2 == 0) {
      std::swap(ax, bx);
      std::swap(ay, by);
      c2 = c1;
    }
    if (c2 & (CLIP_LEFT | CLIP_RIGHT)) {
      const double e = (c2 & CLIP_LEFT) ? Left(window) : Right(window);
      by = by + (ay - by) * (e - bx) / (ax - bx);
      bx = e;
    } else {
      const double e = (c2 & CLIP_TOP) ? Top(window) : Bottom(window);
      bx = bx + (ax - bx) * (e - by) / (ay - by);
      by = e;
    }
  }
  return false;
}

}  // namespace qz
