#include "platform/graphic_controls.h"

namespace platform {

void Image::SetPicture(std::shared_ptr<Bitmap> picture, int width, int height) {
  picture_ = std::move(picture);
  picture_width_ = picture_ ? width : 0;
  picture_height_ = picture_ ? height : 0;
  if (auto_size_ && picture_) SetBounds(Left(), Top(), picture_width_, picture_height_);
  SyncPeer();
}

void Image::SetAutoSize(bool v) {
  if (v == auto_size_) return;
  auto_size_ = v;
  if (v && picture_) SetBounds(Left(), Top(), picture_width_, picture_height_);
  SyncPeer();
}

void Image::SetStretch(bool v) {
  if (v == stretch_) return;
  stretch_ = v;
  SyncPeer();
}

void Image::SetCenter(bool v) {
  if (v == center_) return;
  center_ = v;
  SyncPeer();
}

void Image::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  SyncPeer();
}

PaintBox::PaintBox(Component* owner) : Control(owner) {}

// The peer goes first: it unhooks itself from the box while the box is whole.
PaintBox::~PaintBox() { SetPeer(nullptr); }

void PaintBox::Repaint() {
  if (OnPaint) OnPaint(this);
  Flush();
}

void PaintBox::Flush() {
  if (flush_hook) flush_hook();
}

}  // namespace platform
