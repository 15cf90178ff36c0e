// Feeds arbitrary bytes to the CAD library's text DXF reader and draws
// whatever was read through the picture (extents, fitting, every entity
// into a small raster, texts in the shipped SHX fonts, the selection
// matrix along) and collects its object snaps: a damaged drawing may draw
// nothing, never crash, leak or run without end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/draw/ci_snap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static cadlib::TciSHXFontList fonts(QZ_SOURCE_DIR "/data/Fonts", "simplex.shx");
  cadlib::TciCADdxfImage image;
  try {
    image.LoadFromStream(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return 0;
  }
  if (!image.Converter() || !image.CurrentLayout()) return 0;
  // Arrays of arrays let a few bytes stand for millions of entities: each
  // walk here stops after 4,096 of them reached through inserts (the
  // library's own bound is sized for real drawings), so one input stays
  // quick under the sanitizers.
  image.Converter()->InsertWalkLimit = 1 << 12;
  cadlib::TciCADPicture picture(image, &fonts);
  cadlib::TciRasterDevice device(64, 48);
  cadlib::TciSelectionMatrix matrix(64, 48);
  picture.SelectionMatrix = &matrix;
  picture.DrawFitted(device);
  picture.View.Zoom(50, 10, 10);
  picture.Draw(device);
  cadlib::TciSnapFinder snaps;
  snaps.Collect(image.Converter(), image.CurrentLayout());
  cadlib::TciSnapPoint p;
  (void)snaps.Find({0, 0, 0}, 1, cadlib::cnstAllSnaps, p);
  return 0;
}
