#include "platform/qt/bitmap_image.h"

#include <cstring>

namespace platform::qt {

QImage ToQImage(const Bitmap& bmp) {
  if (bmp.Empty()) return {};
  QImage img(bmp.Width(), bmp.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bmp.Height(); ++y)
    std::memcpy(img.scanLine(y), bmp.Bits() + static_cast<std::size_t>(y) * bmp.Width(),
                static_cast<std::size_t>(bmp.Width()) * 4);
  return img;
}

Bitmap FromQImage(const QImage& image) {
  QImage img = image.convertToFormat(QImage::Format_RGB32);
  std::vector<std::uint32_t> px(static_cast<std::size_t>(img.width()) * img.height());
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(px.data() + static_cast<std::size_t>(y) * img.width(), img.constScanLine(y),
                static_cast<std::size_t>(img.width()) * 4);
  for (auto& p : px) p |= 0xFF000000u;
  Bitmap b;
  b.Assign(img.width(), img.height(), TPixelFormat::pf24bit, std::move(px));
  return b;
}

}  // namespace platform::qt
