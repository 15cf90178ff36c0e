#pragma once
// The output device of the CAD picture: a raster of 32-bit pixel words
// 0xFFRRGGBB (rows top-down, as platform::Bitmap keeps them) and the few
// primitives every drawing routine emits: pixels, polylines, poly-polylines,
// filled polygons and poly-polygons, filled rectangles and stretched
// images. Coordinates are device pixels as doubles (pixel centres at whole
// numbers); every primitive clips to the device's clip box, so points far
// outside cost nothing.
#include <cmath>
#include <cstdint>
#include <vector>

#include "cadlib/base/ci_types.h"

namespace platform {
class Bitmap;
class VectorPicture;
}

namespace cadlib {

class TciSelectionMatrix;

/// A device point.
struct TciDevPoint {
  double X = 0, Y = 0;
};

class TciRasterDevice {
 public:
  TciRasterDevice() = default;
  /// A device of the size filled with the colour (a pixel word).
  TciRasterDevice(int width, int height, uint32_t background = 0xFFFFFFFF);

  int Width() const { return width_; }
  int Height() const { return height_; }
  /// New size; every pixel gets the colour; the clip box becomes the whole.
  void Resize(int width, int height, uint32_t background = 0xFFFFFFFF);
  void Fill(uint32_t pixel);
  uint32_t GetPixel(int x, int y) const;
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  std::vector<uint32_t>& Pixels() { return pixels_; }

  /// The clip box in whole pixels (inclusive), cut to the device.
  void SetClip(int left, int top, int right, int bottom);
  void ResetClip();
  int ClipLeft() const { return cl_; }
  int ClipTop() const { return ct_; }
  int ClipRight() const { return cr_; }
  int ClipBottom() const { return cb_; }
  /// A clip region besides the box: the pixels whose centre lies inside
  /// the loops (device points, counts[i] points each) by the even-odd
  /// rule, so that a loop inside another cuts a hole. Only those pixels
  /// are touched until `ResetClipRegion`. No loop with an area: nothing
  /// is touched.
  void SetClipRegion(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts);
  void ResetClipRegion();
  bool HasClipRegion() const { return masked_; }

  /// The pen: a pixel word and a width in pixels (at least 1).
  void SetPen(uint32_t pixel, int width = 1);
  uint32_t PenColor() const { return pen_; }
  int PenWidth() const { return penWidth_; }
  /// The pen's end cap and join, coded as a pen style codes them: cap
  /// 0x000 round, 0x100 square, 0x200 flat; join 0x0000 round, 0x1000
  /// bevel, 0x2000 miter (cut to a bevel past ten times half the width).
  /// Round both at first; only a pen wider than a pixel shows them. A new
  /// pen keeps the style.
  void SetPenStyle(uint32_t capJoin) { capJoin_ = capJoin & 0xFF00u; }
  uint32_t PenStyle() const { return capJoin_; }
  static constexpr uint32_t kCapSquare = 0x100, kCapFlat = 0x200, kJoinBevel = 0x1000, kJoinMiter = 0x2000;
  static constexpr double kMiterLimit = 10;
  /// The brush of the filled primitives.
  void SetBrush(uint32_t pixel) { brush_ = pixel; }
  uint32_t BrushColor() const { return brush_; }

  /// One pixel in the colour (the pen's when 0).
  void Pixel(double x, double y, uint32_t pixel = 0);
  /// A segment with the pen; both end pixels are painted.
  void Line(double x1, double y1, double x2, double y2);
  void Polyline(const TciDevPoint* pts, int count);
  void Polyline(const std::vector<TciDevPoint>& pts) { Polyline(pts.data(), int(pts.size())); }
  /// Polylines of counts[i] points each, one after another in pts.
  void PolyPolyline(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts);
  /// Filled with the brush; `alternate` is the even-odd rule, else the
  /// winding rule. Pixels whose centre lies inside are filled.
  void Polygon(const TciDevPoint* pts, int count, bool alternate = true);
  void PolyPolygon(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts,
                   bool alternate = true);
  void FillRect(int left, int top, int right, int bottom);
  /// The image (pixel words, rows top-down) mapped so that its pixel (u, v)
  /// lands at origin + u * du + v * dv; nearest pixel. With `transparent`,
  /// pixels of the key colour are skipped. `clip` (device points, closed
  /// polygon) limits the output when it has three points or more.
  /// Inverts the colours of the box's pixels (inclusive) that the clip
  /// box, the clip region and `clip` (device points, closed polygon, when
  /// it has three points or more) let through.
  void InvertRect(int left, int top, int right, int bottom, const std::vector<TciDevPoint>* clip = nullptr);
  void StretchImage(const uint32_t* image, int iw, int ih, const TciDevPoint& origin,
                    const TciDevPoint& du, const TciDevPoint& dv, bool transparent = false,
                    uint32_t key = 0, const std::vector<TciDevPoint>* clip = nullptr);

  /// A selection matrix of the device's size painted along with the
  /// raster (its current element index in every pixel set); nil: none.
  void SetSelection(TciSelectionMatrix* matrix) { sel_ = matrix; }
  TciSelectionMatrix* Selection() const { return sel_; }

  /// Measuring: the primitives draw nothing and only grow the box of the
  /// coordinates they are given (no clipping).
  void BeginMeasure();
  bool Measuring() const { return measuring_; }
  /// The measured box; false when nothing was given.
  bool EndMeasure(double& left, double& top, double& right, double& bottom);

  /// Vector recording: while a picture is given (not owned), every
  /// primitive drawn is also kept there as a stroke, fill or image under
  /// the device's clip, in device pixels; `Fill` starts it afresh. Nil
  /// ends it.
  void SetVector(platform::VectorPicture* picture);
  platform::VectorPicture* Vector() const { return vector_; }
  /// While paused (counted), nothing is recorded: for pixels drawn only to
  /// be read back or put back.
  void PauseVector() { ++vectorPause_; }
  void ResumeVector() { --vectorPause_; }
  bool Recording() const { return vector_ && vectorPause_ == 0 && !measuring_; }
  /// Records the device pixels of the box (inclusive) for which `take`
  /// holds as an image (the others transparent): what per-pixel painting
  /// left on the raster.
  template <class Take>
  void RecordPixels(int left, int top, int right, int bottom, Take take);
  /// A device of that size without pixels: the primitives are only
  /// recorded (a vector picture too large for a raster).
  void ResizeWithoutRaster(int width, int height);
  bool HasRaster() const { return !pixels_.empty(); }

  /// Counts of the primitives sent (for tests and the benchmark).
  int64_t LinesDrawn() const { return lines_; }
  int64_t PixelsSet() const { return pixelsSet_; }

  /// Copies the raster into a platform bitmap (24-bit).
  void ToBitmap(platform::Bitmap& bitmap) const;

 private:
  void Put(int x, int y, uint32_t c) {
    if (x < cl_ || x > cr_ || y < ct_ || y > cb_ || pixels_.empty()) return;
    const std::size_t at = std::size_t(y) * std::size_t(width_) + std::size_t(x);
    if (masked_ && !mask_[at]) return;
    pixels_[at] = c;
    ++pixelsSet_;
    if (sel_) Select(x, y);
  }
  void Select(int x, int y);
  TciSelectionMatrix* sel_ = nullptr;
  void Stamp(int x, int y, uint32_t c);
  /// A pen wider than a pixel with other than round ends and joins.
  bool Geometric() const { return penWidth_ > 1 && capJoin_ != 0 && !measuring_; }
  /// The outline of a wide pen along the points: each segment, the ends
  /// and the joins as filled pieces in the pen's colour.
  void GeometricPolyline(const TciDevPoint* pts, int count);
  uint32_t capJoin_ = 0;
  void Line(double x1, double y1, double x2, double y2, bool record);
  /// Puts the device's clip into the vector picture when it changed.
  void SyncVectorClip();
  void RecordImage(int w, int h, std::vector<uint32_t> argb, const TciDevPoint& origin, const TciDevPoint& du,
                   const TciDevPoint& dv);
  platform::VectorPicture* vector_ = nullptr;
  int vectorPause_ = 0;
  bool clipChanged_ = true;
  std::vector<TciDevPoint> regionPts_;
  std::vector<int> regionCounts_;
  void Span(int y, double xa, double xb, uint32_t c);
  /// Calls span(y, xa, xb) for the rows y0..y1 of the loops' inside.
  template <class F>
  static void Scan(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts, bool alternate, int y0,
                   int y1, F&& span);
  std::vector<uint8_t> mask_;
  bool masked_ = false;
  int width_ = 0, height_ = 0;
  int cl_ = 0, ct_ = 0, cr_ = -1, cb_ = -1;
  uint32_t pen_ = 0xFF000000, brush_ = 0xFF000000;
  int penWidth_ = 1;
  std::vector<uint32_t> pixels_;
  int64_t lines_ = 0, pixelsSet_ = 0;
  void Grow(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (x < mx0_) mx0_ = x;
    if (x > mx1_) mx1_ = x;
    if (y < my0_) my0_ = y;
    if (y > my1_) my1_ = y;
  }
  bool measuring_ = false;
  double mx0_ = 0, my0_ = 0, mx1_ = 0, my1_ = 0;
};

template <class Take>
void TciRasterDevice::RecordPixels(int left, int top, int right, int bottom, Take take) {
  if (!Recording() || pixels_.empty()) return;
  left = left < 0 ? 0 : left, top = top < 0 ? 0 : top;
  right = right >= width_ ? width_ - 1 : right, bottom = bottom >= height_ ? height_ - 1 : bottom;
  if (left > right || top > bottom) return;
  const int w = right - left + 1, h = bottom - top + 1;
  std::vector<uint32_t> img(std::size_t(w) * std::size_t(h), 0);
  bool any = false;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const uint32_t p = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
      if (!take(x, y, p)) continue;
      img[std::size_t(y - top) * std::size_t(w) + std::size_t(x - left)] = p | 0xFF000000u;
      any = true;
    }
  if (any) RecordImage(w, h, std::move(img), {left - 0.5, top - 0.5}, {1, 0}, {0, 1});
}

/// A Windows colour (0x00BBGGRR) as a pixel word and back.
constexpr uint32_t WinColorToPixel(uint32_t c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr uint32_t PixelToWinColor(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

/// Clips the segment to the box (Liang-Barsky); false when nothing is left.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                 double right, double bottom);

}  // namespace cadlib
