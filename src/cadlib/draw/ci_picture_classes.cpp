#include "cadlib/draw/ci_picture_classes.h"

#include <cctype>

#include "cadlib/dwf/ci_dwf.h"
#include "cadlib/dwg/ci_dwg_reader.h"

namespace cadlib {
namespace {

// An extension compared without regard to ASCII letter case.
bool SameExtension(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && !b[i];
}

}  // namespace

std::unique_ptr<TciCADImage> CreateCADImageFor(const std::string& path) {
  std::size_t dot = path.find_last_of('.');
  std::size_t slash = path.find_last_of("/\\");
  std::string ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
  if (SameExtension(ext, "dxf")) return std::make_unique<TciCADdxfImage>();
  if (SameExtension(ext, "dwg") || SameExtension(ext, "dwt") || SameExtension(ext, "gp2"))
    return std::make_unique<TciCADdwgImage>();
  if (SameExtension(ext, "dwf") || SameExtension(ext, "dwfx")) return std::make_unique<TciDWFImage>();
  if (SameExtension(ext, "w2d")) return std::make_unique<TciW2DImage>();
  throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
}

}  // namespace cadlib
