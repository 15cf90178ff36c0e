#include "platform/qt/clipboard_backend.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/qt/adapter.h"
#include "platform/qt/bitmap_image.h"

namespace platform::qt {

bool QtClipboardBackend::HasText() {
  const QMimeData* d = QGuiApplication::clipboard()->mimeData();
  return d && d->hasText();
}

std::string QtClipboardBackend::Text() { return FromQ(QGuiApplication::clipboard()->text()); }

void QtClipboardBackend::SetText(const std::string& cp932) { QGuiApplication::clipboard()->setText(ToQ(cp932)); }

bool QtClipboardBackend::HasImage() {
  const QMimeData* d = QGuiApplication::clipboard()->mimeData();
  return d && d->hasImage();
}

std::shared_ptr<Bitmap> QtClipboardBackend::Image() {
  QImage img = QGuiApplication::clipboard()->image();
  if (img.isNull()) return nullptr;
  return std::make_shared<Bitmap>(FromQImage(img));
}

void QtClipboardBackend::SetImage(std::shared_ptr<Bitmap> image) {
  if (image) QGuiApplication::clipboard()->setImage(ToQImage(*image));
}

}  // namespace platform::qt
