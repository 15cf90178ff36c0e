#pragma once
// Controls that show pictures or let the program draw: image and paint box.
#include <memory>
#include <string>

#include "platform/control.h"

namespace platform {

class Bitmap;

// Shows a picture; AutoSize sizes the control to it, Stretch scales it.
class Image : public Control {
 public:
  explicit Image(Component* owner) : Control(owner) {}
  const char* ClassName() const override { return "TImage"; }
  const std::shared_ptr<Bitmap>& Picture() const { return picture_; }
  /// Sets the picture with its size in pixels (AutoSize uses it).
  void SetPicture(std::shared_ptr<Bitmap> picture, int width, int height);
  int PictureWidth() const { return picture_width_; }
  int PictureHeight() const { return picture_height_; }
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool v);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
 private:
  std::shared_ptr<Bitmap> picture_;
  int picture_width_ = 0, picture_height_ = 0;
  bool auto_size_ = false, stretch_ = false, center_ = false, transparent_ = false;
};

// The drawing surface: OnPaint draws on Canvas(); mouse, wheel and key
// events come in like any control's. The widgetset gives it a canvas on a
// screen-sized backing image, so drawing outside OnPaint (XOR rubber bands)
// lands in that image and is shown; headless, a test installs a canvas.
class PaintBox : public Control {
 public:
  explicit PaintBox(Component* owner);
  ~PaintBox() override;
  const char* ClassName() const override { return "TPaintBox"; }
  /// The canvas to draw on, or null when none is installed.
  Canvas* GetCanvas() const { return canvas_; }
  void SetCanvas(Canvas* canvas) { canvas_ = canvas; }
  /// Fires OnPaint now (with the canvas installed) and shows the result.
  void Repaint() override;
  /// Shows what was drawn on the canvas outside OnPaint (no OnPaint).
  void Flush();
  NotifyEvent OnPaint;
  /// Set by the widgetset: shows the backing image without repainting.
  std::function<void()> flush_hook;
 private:
  Canvas* canvas_ = nullptr;
};

}  // namespace platform
