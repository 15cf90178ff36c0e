#pragma once
// The view of a CAD picture: which part of the drawing lands where on the
// device. A drawing point (x, y) in world coordinates maps to the device
// pixel (x * Scale + OffsetX, OffsetY - y * Scale): Y grows downwards on the
// device. The view fits a box (the layout's extents with a border) into a
// device, zooms about a pixel, pans, converts both ways and keeps an
// optional clipping rectangle in drawing units.
#include "cadlib/draw/ci_device.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// A box in world X/Y (Top above Bottom) with a border added as the
/// picture does: a ratio of each side (`btRatio`), or a distance (`btGlobal`); none when
/// `withoutBorder`. A negative border becomes 1.0.
TFRect AddBorder(const TFRect& box, double borderSize, TciBorderType type, bool withoutBorder);

class TciView {
 public:
  double Scale = 1;    ///< device pixels per drawing unit
  double OffsetX = 0;  ///< device X of world X = 0
  double OffsetY = 0;  ///< device Y of world Y = 0

  /// Fits the box (world X/Y, Top >= Bottom) into the device rectangle,
  /// keeping the aspect and centring the rest. A box without extent gets
  /// a scale of 1 about its centre.
  void Fit(const TFRect& box, double left, double top, double width, double height);
  TciDevPoint ToDevice(const TFPoint& p) const { return {p.X * Scale + OffsetX, OffsetY - p.Y * Scale}; }
  TFPoint ToWorld(double x, double y) const { return {(x - OffsetX) / Scale, (OffsetY - y) / Scale, 0}; }
  /// Zooms by the factor keeping the drawing point under the pixel in place.
  void Zoom(double factor, double x, double y);
  /// Moves the picture by whole device pixels.
  void Pan(double dx, double dy) {
    OffsetX += dx;
    OffsetY += dy;
  }
  /// The world box a device rectangle shows.
  TFRect VisibleBox(int width, int height) const;
  /// The size in drawing units of `pixels` device pixels.
  double PixelSize(double pixels = 1) const { return pixels / Scale; }
  /// The view as a matrix from world coordinates to device pixels.
  TFMatrix Matrix() const;

  /// The clipping rectangle (world units): only what lies inside is drawn.
  bool HasClipping() const { return hasClip_; }
  const TFRect& Clipping() const { return clip_; }
  void SetClipping(const TFRect& r) {
    clip_ = r;
    hasClip_ = true;
  }
  void ResetClipping() { hasClip_ = false; }
  /// The clipping rectangle as device pixels (inclusive), or the device.
  void DeviceClip(int width, int height, int& left, int& top, int& right, int& bottom) const;

 private:
  TFRect clip_{};
  bool hasClip_ = false;
};

}  // namespace cadlib
