#pragma once
// Raster-image elements on screen: a BMP or JPEG picture stretched into its
// rectangle. A picture that cannot be read shows its path as text inside
// the frame; nothing is reported to the user.
#include <string_view>

namespace qz {

class TMDIChild;

/// (x1, y1) lower-left, (x2, y2) upper-right corner in drawing units;
/// pixelWidth x pixelHeight is the part of the picture shown.
bool DrawImageElement(TMDIChild& window, double x1, double y1, double x2, double y2,
                      int pixelWidth, int pixelHeight, std::string_view path);

}  // namespace qz
