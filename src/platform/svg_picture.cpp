#include "platform/svg_picture.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstring>
#include <vector>

#include "platform/app_fonts.h"

namespace platform {

bool RenderSvgPicture(std::string_view svg, int width, int height, TColor background, Bitmap& out) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  // Texts in a picture need the font database, which needs the GUI
  // application (made off-screen where there is no window system, as for
  // measuring texts); a plain core application has no pictures.
  EnsureGuiApplication();
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  if (!renderer.isValid()) return false;
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(QColor(static_cast<int>(background & 0xFF), static_cast<int>((background >> 8) & 0xFF),
                  static_cast<int>((background >> 16) & 0xFF)));
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&p, QRectF(0, 0, width, height));
  }
  std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), img.constScanLine(y),
                static_cast<std::size_t>(width) * 4);
  for (auto& p : px) p |= 0xFF000000u;
  out.Assign(width, height, TPixelFormat::pf24bit, std::move(px));
  return true;
}

}  // namespace platform
