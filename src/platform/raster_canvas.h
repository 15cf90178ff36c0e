#pragma once
// RasterCanvas: the canvas backend that paints pixels through Qt, without
// antialiasing. It draws on a Bitmap (off-screen images, the backing image of
// a window), on a QImage, or through a QPainter that the caller has begun on
// a device (a window, a printer page). On images the one-pixel lines, the
// pen modes and the cosmetic dash patterns are rasterised here so that they
// follow the rules of canvas.h to the pixel; through a painter they are left
// to Qt (raster operations then work only where the device supports them).
#include <cstddef>
#include <cstdint>

#include "platform/canvas.h"

class QImage;
class QPainter;

namespace platform {

class RasterCanvas : public Canvas {
 public:
  /// Draws on the bitmap's pixels; follows its size changes.
  explicit RasterCanvas(Bitmap& target);
  /// Draws on a QImage of format RGB32 or ARGB32 (others are converted to RGB32).
  explicit RasterCanvas(QImage& target);
  /// Draws through a painter that is active on its device; `ppi` 0 takes the
  /// device's logical resolution.
  explicit RasterCanvas(QPainter& painter, int ppi = 0);
  ~RasterCanvas() override;
  RasterCanvas(const RasterCanvas&) = delete;
  RasterCanvas& operator=(const RasterCanvas&) = delete;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polyline(std::span<const TPoint> points) override;
  void Polygon(std::span<const TPoint> points) override;
  void PolyPolygon(std::span<const TPoint> points, std::span<const int> counts) override;
  void PolyPolyline(std::span<const TPoint> points, std::span<const int> counts) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void FillRect(const TRect& r) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void TextOut(int x, int y, std::string_view cp932) override;
  void TextOuts(std::span<const TPoint> points, std::span<const std::string_view> texts) override;
  TSize TextExtent(std::string_view cp932) override;
  void Draw(int x, int y, const Bitmap& bmp) override;
  void StretchDraw(const TRect& dest, const Bitmap& bmp) override;
  void CopyRect(const TRect& dest, const Bitmap& bmp, const TRect& source, bool halftone) override;
  TColor GetPixel(int x, int y) override;
  void SetPixel(int x, int y, TColor c) override;
  TRect ClipRect() const override;
  int PixelsPerInch() const override;

  /// Text outputs this canvas paints from pixel masks it made of them: what
  /// QPainter paints for a text in a font, kept after the first output and
  /// copied for each later one. Texts that Qt paints with partly covered
  /// pixels, or that reach further than 256 pixels, are always painted
  /// through QPainter and are not counted.
  std::size_t TextMaskCount() const;

  /// Grows whenever something may have been drawn (or read) on the target:
  /// a window showing the target compares it to know when to show it again.
  std::uint64_t DrawCount() const;

  /// What the canvas draws on (defined in the implementation).
  struct Target;

 private:
  Target* target_;
};

/// The bitmap's canvas (Bitmap::GetCanvas), for code that links the raster
/// canvas only where the program has it.
Canvas& BitmapCanvas(Bitmap& bitmap);

}  // namespace platform
