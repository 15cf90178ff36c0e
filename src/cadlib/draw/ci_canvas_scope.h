#pragma once
// A device made the picture's canvas for a while (the drawing pipeline and
// the vector export both draw through one).
#include "cadlib/draw/ci_draw.h"

namespace cadlib {

// The device is the picture's canvas while the scope lasts; the canvas
// before it comes back afterwards.
class CanvasScope {
 public:
  CanvasScope(TciCADPicture& pic, TciRasterDevice& device) : pic_(pic), outer_(pic.Canvas()) {
    pic.SetCanvas(&device);
  }
  ~CanvasScope() { pic_.SetCanvas(outer_); }
  CanvasScope(const CanvasScope&) = delete;
  CanvasScope& operator=(const CanvasScope&) = delete;

 private:
  TciCADPicture& pic_;
  TciRasterDevice* outer_;
};

}  // namespace cadlib
