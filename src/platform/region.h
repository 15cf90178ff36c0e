#pragma once
// A region of a device: a union of rectangles, moved as a whole and told
// apart by its kind as the window system's regions are (none, one
// rectangle, more).
#include <vector>

#include "platform/canvas.h"

namespace platform {

/// The kind of a region, with the window system's values.
enum class RegionKind : int { Error = 0, Null = 1, Simple = 2, Complex = 3 };

class Region {
 public:
  Region() = default;
  explicit Region(const TRect& r) { Add(r); }
  /// Joins a rectangle (right and bottom edges excluded); one without area
  /// adds nothing.
  void Add(const TRect& r);
  /// Moves the region; its kind.
  RegionKind Offset(int dx, int dy);
  /// Null without area, Simple when the union is one rectangle, else Complex.
  RegionKind Kind() const;
  /// The smallest rectangle holding the region ((0, 0, 0, 0) when null).
  TRect Bounds() const;
  /// Whether the pixel is in the region.
  bool Contains(TPoint p) const;
  const std::vector<TRect>& Rects() const { return rects_; }

 private:
  std::vector<TRect> rects_;
};

}  // namespace platform
