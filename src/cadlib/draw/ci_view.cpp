#include "cadlib/draw/ci_view.h"

#include <algorithm>
#include <cmath>

namespace cadlib {

TFRect AddBorder(const TFRect& box, double borderSize, TciBorderType type, bool withoutBorder) {
  double bx = 0, by = 0;
  if (!withoutBorder) {
    if (type == btGlobal) {
      bx = by = std::fabs(borderSize);
    } else {
      bx = borderSize * (box.Right - box.Left);
      by = borderSize * (box.Top - box.Bottom);
    }
    if (bx < 0) bx = 1.0;
    if (by < 0) by = 1.0;
  }
  TFRect r = box;
  r.Left -= bx;
  r.Right += bx;
  r.Top += by;
  r.Bottom -= by;
  return r;
}

void TciView::Fit(const TFRect& box, double left, double top, double width, double height) {
  const double w = box.Right - box.Left, h = box.Top - box.Bottom;
  const double cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
  double s = 1;
  if (w > 0 && h > 0) s = std::min(width / w, height / h);
  else if (w > 0) s = width / w;
  else if (h > 0) s = height / h;
  if (!std::isfinite(s) || s <= 0) s = 1;
  Scale = s;
  // The centre of the box lands on the centre of the rectangle (pixel
  // centres are whole numbers: the rectangle spans left - 0.5 ...).
  OffsetX = left - 0.5 + width / 2 - cx * s;
  OffsetY = top - 0.5 + height / 2 + cy * s;
}

void TciView::Zoom(double factor, double x, double y) {
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const TFPoint w = ToWorld(x, y);
  Scale *= factor;
  OffsetX = x - w.X * Scale;
  OffsetY = y + w.Y * Scale;
}

TFRect TciView::VisibleBox(int width, int height) const {
  const TFPoint a = ToWorld(-0.5, -0.5), b = ToWorld(width - 0.5, height - 0.5);
  TFRect r;
  r.Left = a.X;
  r.Top = a.Y;
  r.Right = b.X;
  r.Bottom = b.Y;
  return r;
}

TFMatrix TciView::Matrix() const {
  TFMatrix m;
  m.M[0][0] = Scale;
  m.M[1][1] = -Scale;
  m.M[2][2] = Scale;
  m.M[3][0] = OffsetX;
  m.M[3][1] = OffsetY;
  return m;
}

void TciView::DeviceClip(int width, int height, int& left, int& top, int& right, int& bottom) const {
  left = 0, top = 0, right = width - 1, bottom = height - 1;
  if (!hasClip_) return;
  const TciDevPoint a = ToDevice({clip_.Left, clip_.Top, 0}), b = ToDevice({clip_.Right, clip_.Bottom, 0});
  auto clampInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
  left = std::max(left, clampInt(std::ceil(std::min(a.X, b.X))));
  right = std::min(right, clampInt(std::floor(std::max(a.X, b.X))));
  top = std::max(top, clampInt(std::ceil(std::min(a.Y, b.Y))));
  bottom = std::min(bottom, clampInt(std::floor(std::max(a.Y, b.Y))));
}

}  // namespace cadlib
