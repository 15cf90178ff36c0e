#pragma once
// Bitmap <-> QImage for the widgetset (pictures, image lists, clipboard).
#include <QImage>

#include "platform/bitmap.h"

namespace platform::qt {

/// A copy of the bitmap's pixels as an RGB32 image (null image when empty).
QImage ToQImage(const Bitmap& bmp);
/// A 24-bit bitmap with the image's pixels.
Bitmap FromQImage(const QImage& image);

}  // namespace platform::qt
