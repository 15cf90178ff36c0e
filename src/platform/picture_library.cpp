// The readers of the window system's library for the picture formats the
// program has no codec of its own for (PNG, GIF, ICO, TIFF).
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <vector>

#include "platform/picture_file.h"

namespace platform {

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Decodes through the library's reader, the format fixed by the extension
// (never guessed from the content), the size checked before any pixel is
// decoded.
bool DecodeWithLibrary(const char* format, std::span<const std::uint8_t> bytes, Bitmap& out,
                       std::string* error, std::int64_t maxPixels) {
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return Fail(error, "Cannot read the picture");
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
  // An icon file holds several images: the largest is the picture.
  int best = 0;
  if (std::string_view(format) == "ico") {
    std::int64_t bestArea = -1;
    const int count = std::min(reader.imageCount(), 64);
    for (int i = 0; i < count; ++i) {
      if (!reader.jumpToImage(i)) break;
      const QSize s = reader.size();
      const std::int64_t area = static_cast<std::int64_t>(s.width()) * s.height();
      if (area > bestArea) bestArea = area, best = i;
    }
    if (!reader.jumpToImage(best) && best != 0) return Fail(error, "Not a picture of this kind");
  }
  // A format without a reader on this system says so.
  if (!reader.canRead() && reader.error() == QImageReader::UnsupportedFormatError)
    return Fail(error, std::string("No reader for pictures of the format ") + format);
  const QSize size = reader.size();
  if (size.isValid() &&
      static_cast<std::int64_t>(size.width()) * size.height() > maxPixels)
    return Fail(error, "The picture is too large");
  QImage image;
  if (!reader.read(&image) || image.isNull())
    return Fail(error, "Not a picture of this kind: " + reader.errorString().toStdString());
  if (static_cast<std::int64_t>(image.width()) * image.height() > maxPixels)
    return Fail(error, "The picture is too large");
  image = image.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();
  const std::uint32_t face = ColorToPixel(kPictureFaceColor);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      std::uint32_t rgb = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t c = (p >> shift) & 0xFF, f = (face >> shift) & 0xFF;
        rgb |= ((c * a + f * (255 - a) + 127) / 255) << shift;
      }
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          0xFF000000u | rgb;
    }
  }
  out.Assign(w, h, TPixelFormat::pf24bit, std::move(pixels));
  return true;
}

}  // namespace

void UsePictureLibrary() { SetPictureDecoder(&DecodeWithLibrary); }

}  // namespace platform
