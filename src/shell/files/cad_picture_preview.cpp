#include "shell/files/cad_picture_preview.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "appstate/main_window_state.h"
#include "cadlib/cad_library.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace qz {

CadPicturePreview::CadPicturePreview() = default;
CadPicturePreview::~CadPicturePreview() = default;

bool CadPicturePreview::Handles(const std::string& path) {
  std::string ext = platform::ExtractFileExt(path);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".dwg" || ext == ".dwf" || ext == ".dwfx";
}

bool CadPicturePreview::Load(const std::string& path) {
  std::unique_ptr<cadlib::TciCADImage> image;
  try {
    image = cadlib::CreateCADImageFor(path);
    // A DWG drawing that keeps a bitmap preview is shown by it: its
    // objects are not read at all.
    if (auto* dwg = dynamic_cast<cadlib::TciCADdwgImage*>(image.get()))
      dwg->LoadPreviewFromFile(platform::ResolvePath(path));
    else
      image->LoadFromFile(platform::ResolvePath(path));
  } catch (const std::exception&) {
    return false;  // a preview shows no message
  }
  if (auto* dwg = dynamic_cast<cadlib::TciCADdwgImage*>(image.get()); dwg && dwg->Bitmap()) {
    stored_ = *dwg->Bitmap();
    picture_.reset();
    image_.reset();
    path_ = path;
    stale_ = true;
    return true;
  }
  return Take(std::move(image));
}

bool CadPicturePreview::Take(std::unique_ptr<cadlib::TciCADImage> image) {
  if (!image->Converter() || !image->CurrentLayout()) return false;
  if (!fonts_) fonts_ = std::make_unique<cadlib::TciSHXFontList>(ProgramPath("Fonts"), "simplex.shx");
  picture_.reset();
  image_ = std::move(image);
  picture_ = std::make_unique<cadlib::TciCADPicture>(*image_, fonts_.get());
  // Every drawing leaves the entities' ends, centres, quadrants and
  // insertion points in the picture's snap matrix.
  picture_->SetObjectSnapMask(cadlib::osInsert | cadlib::osEndPt | cadlib::osCenter | cadlib::osQuadrant);
  return true;
}

bool CadPicturePreview::Drawing() {
  if (picture_) return true;
  if (path_.empty()) return false;
  // The mouse asks for the drawing itself (its points, a zoom, a drag):
  // the whole file is read now, once.
  const std::string path = std::move(path_);
  path_.clear();
  std::unique_ptr<cadlib::TciCADImage> image;
  try {
    image = cadlib::CreateCADImageFor(path);
    image->LoadFromFile(platform::ResolvePath(path));
  } catch (const std::exception&) {
    return false;  // the stored picture stays
  }
  if (!Take(std::move(image))) return false;
  stored_ = platform::Bitmap();
  fit_ = stale_ = true;
  return true;
}

void CadPicturePreview::Render() {
  if (width_ <= 0 || height_ <= 0) return;
  if (!picture_) {
    if (stored_.Empty() || !stale_) return;
    // The stored bitmap fitted into the pane, its proportions kept,
    // centred on the background.
    shown_ = platform::Bitmap(width_, height_);
    shown_.Fill(platform::TColor(background_));
    const double scale = std::min(double(width_) / stored_.Width(), double(height_) / stored_.Height());
    const int w = std::max(1, int(stored_.Width() * scale)), h = std::max(1, int(stored_.Height() * scale));
    const int x = (width_ - w) / 2, y = (height_ - h) / 2;
    shown_.GetCanvas().StretchDraw({x, y, x + w, y + h}, stored_);
    stale_ = false;
    return;
  }
  if (fit_) {
    picture_->FitToDevice(width_, height_);
    fittedScale_ = picture_->View.Scale;
    fit_ = false;
    stale_ = true;
  }
  if (!stale_) return;
  picture_->SetBackgroundColor(background_);
  cadlib::TciRasterDevice device(width_, height_);
  picture_->Draw(device);
  device.ToBitmap(shown_);
  stale_ = false;
}

void CadPicturePreview::Paint(platform::Canvas& canvas, int width, int height, std::uint32_t background) {
  if ((!picture_ && stored_.Empty()) || width <= 0 || height <= 0) return;
  if (width != width_ || height != height_) width_ = width, height_ = height, fit_ = true, stale_ = true;
  if ((background & 0xFFFFFF) != background_) background_ = background & 0xFFFFFF, stale_ = true;
  Render();
  canvas.Draw(0, 0, shown_);
  if (!snapped_) return;
  // The drawing window's snap mark: an orange square round the point.
  canvas.Pen = {platform::RGB(255, 165, 0), 2, platform::TPenStyle::psSolid, platform::TPenMode::pmCopy};
  canvas.MoveTo(snapX_ - 3, snapY_ - 3);
  canvas.LineTo(snapX_ + 3, snapY_ - 3);
  canvas.LineTo(snapX_ + 3, snapY_ + 3);
  canvas.LineTo(snapX_ - 3, snapY_ + 3);
  canvas.LineTo(snapX_ - 3, snapY_ - 3);
}

void CadPicturePreview::MouseDown(bool middle, int x, int y) {
  if (!middle || !Drawing()) return;
  anchorX_ = x, anchorY_ = y;
  Panning = true;
}

bool CadPicturePreview::MouseMove(int x, int y) {
  const bool wasStored = !stored_.Empty();
  if (!Drawing()) return false;
  const bool had = snapped_;
  const int oldX = snapX_, oldY = snapY_;
  snapped_ = false;
  if (Panning) {
    picture_->View.Pan(x - anchorX_, y - anchorY_);
    anchorX_ = x, anchorY_ = y;
    stale_ = true;
  } else {
    // The snap points are those of the view as it is now.
    Render();
    int best = -1;
    for (int dy = -kSnapAperture; dy <= kSnapAperture; ++dy)
      for (int dx = -kSnapAperture; dx <= kSnapAperture; ++dx) {
        const cadlib::TSnapData* r = picture_->GetSnapData(x + dx, y + dy);
        if (!r || (best >= 0 && dx * dx + dy * dy >= best)) continue;
        best = dx * dx + dy * dy;
        snap_ = r->Point;
        snapX_ = x + dx, snapY_ = y + dy;
        snapped_ = true;
      }
  }
  const cadlib::TFPoint p = snapped_ ? snap_ : picture_->View.ToWorld(x, y);
  char text[96];
  std::snprintf(text, sizeof text, "X%.2f Y%.2f", p.X, p.Y);
  Hint = text;
  return wasStored || Panning || had != snapped_ || (snapped_ && (oldX != snapX_ || oldY != snapY_));
}

void CadPicturePreview::MouseUp(bool middle) {
  if (middle) Panning = false;
}

bool CadPicturePreview::MouseWheel(int delta, int x, int y) {
  if (delta == 0 || x < 0 || y < 0 || x >= width_ || y >= height_ || !Drawing()) return false;
  const bool in = delta > 0;
  const double relative = picture_->View.Scale / fittedScale_;
  if ((in && relative > 10000) || (!in && relative < 1.0 / 10000)) {
    platform::Beep();
    return false;
  }
  picture_->View.Zoom(in ? 1.5 : 1 / 1.5, x, y);
  snapped_ = false;
  stale_ = true;
  return true;
}

void CadPicturePreview::FitAgain() {
  fit_ = true;
  snapped_ = false;
}

bool CadPicturePreview::Snapped(cadlib::TFPoint& point) const {
  if (snapped_) point = snap_;
  return snapped_;
}

bool CadPicturePreview::Select(std::unique_ptr<CadPicturePreview>& slot, const std::string& path) {
  auto preview = std::make_unique<CadPicturePreview>();
  if (slot) preview->fonts_ = std::move(slot->fonts_);
  if (!preview->Load(path)) {
    if (slot && !slot->fonts_) slot->fonts_ = std::move(preview->fonts_);
    return false;
  }
  slot = std::move(preview);
  return true;
}

}  // namespace qz
