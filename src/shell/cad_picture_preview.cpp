#include "shell/cad_picture_preview.h"

#include <algorithm>
#include <cctype>

#include "appstate/main_window_state.h"
#include "cadlib/ci_draw.h"
#include "cadlib/ci_dxf_reader.h"
#include "cadlib/ci_shx_text.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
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
    image->LoadFromFile(platform::ResolvePath(path));
  } catch (const std::exception&) {
    return false;  // a preview shows no message
  }
  if (!image->Converter() || !image->CurrentLayout()) return false;
  if (!fonts_) fonts_ = std::make_unique<cadlib::TciSHXFontList>(ProgramPath("Fonts"), "simplex.shx");
  picture_.reset();
  image_ = std::move(image);
  picture_ = std::make_unique<cadlib::TciCADPicture>(*image_, fonts_.get());
  return true;
}

void CadPicturePreview::Paint(platform::Canvas& canvas, int width, int height, std::uint32_t background) {
  if (!picture_ || width <= 0 || height <= 0) return;
  picture_->BackgroundColor = background & 0xFFFFFF;
  cadlib::TciRasterDevice device(width, height);
  picture_->DrawFitted(device);
  platform::Bitmap bitmap;
  device.ToBitmap(bitmap);
  canvas.Draw(0, 0, bitmap);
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
