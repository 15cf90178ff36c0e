#include "platform/region.h"

#include <algorithm>
#include <cstdint>

#include "platform/events.h"

namespace platform {

void Region::Add(const TRect& r) {
  if (r.Right > r.Left && r.Bottom > r.Top) rects_.push_back(r);
}

RegionKind Region::Offset(int dx, int dy) {
  for (TRect& r : rects_) {
    r.Left += dx, r.Right += dx;
    r.Top += dy, r.Bottom += dy;
  }
  return Kind();
}

TRect Region::Bounds() const {
  if (rects_.empty()) return {};
  TRect b = rects_.front();
  for (const TRect& r : rects_) {
    b.Left = std::min(b.Left, r.Left), b.Top = std::min(b.Top, r.Top);
    b.Right = std::max(b.Right, r.Right), b.Bottom = std::max(b.Bottom, r.Bottom);
  }
  return b;
}

bool Region::Contains(TPoint p) const {
  return std::any_of(rects_.begin(), rects_.end(), [p](const TRect& r) { return PtInRect(r, p); });
}

RegionKind Region::Kind() const {
  if (rects_.empty()) return RegionKind::Null;
  // One rectangle when the union covers its bounds: every cell of the grid
  // the rectangles' edges make is covered.
  std::vector<int> xs, ys;
  for (const TRect& r : rects_) {
    xs.push_back(r.Left), xs.push_back(r.Right);
    ys.push_back(r.Top), ys.push_back(r.Bottom);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  for (std::size_t i = 0; i + 1 < xs.size(); ++i)
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      const TPoint cell{xs[i], ys[j]};
      if (!Contains(cell)) return RegionKind::Complex;
    }
  return RegionKind::Simple;
}

}  // namespace platform
