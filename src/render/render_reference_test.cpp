// End-to-end check: a small drawing rendered through the raster canvas is
// compared with a reference image kept beside this test. On a mismatch the
// rendered image (.out.png) and a difference image (.diff.png, differing
// pixels in red) are kept in a scratch folder named in the failure.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/bitmap.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/view_transform.h"
#include "support/bundled_font.h"
#include "support/reference_image.h"

namespace qz {
namespace {

QImage ToQImage(const platform::Bitmap& bmp) {
  return QImage(reinterpret_cast<const uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(),
                QImage::Format_RGB32)
      .copy();
}

void BuildFixture(TMDIChild& w) {
  w.Pages[0].Paper = 4;
  w.AddLine(0, 0, 1, 10, 10, 120, 10, 0);
  w.AddLine(1, 1, 2, 10, 20, 120, 60, 0);
  w.AddLine(2, 5, 1, 10, 70, 120, 70, 0);
  w.AddCircle(3, 0, 1, 160, 40, 25, 0);
  w.AddArc(4, 0, 2, 160, 40, 15, 0, kPi, 0);
  w.AddArc(12, 3, 1, 60, 110, 30, kPi / 4, 3 * kPi / 2, 0);
  tgP2Array hatch;
  for (int i = 0; i < 8; ++i) hatch.push_back({180.0 + 5 * i, 80, 190.0 + 5 * i, 110});
  w.AddHatch(8, 0, 1, hatch, 0);
  w.AddText(0, 120, 100, 0, 6, "Latin QZ", "", 0, 0);
  w.AddText(1, 120, 85, 0, 7, platform::Jp("日本語"), "", 0, 0);
}

TEST(RenderReference, FixtureDrawingMatchesTheStoredImage) {
  const testing::BundledFont font;  // the same glyphs on every machine
  MainScreenSwitches() = ScreenSwitches{};  // nothing hidden
  platform::Bitmap window_image(400, 300);
  TMDIChild window;
  ScreenRenderer renderer(window, window_image.GetCanvas());
  SetClientArea(window, 400, 300, false);
  BuildFixture(window);
  ZoomToFit(window);
  RepaintPage(window, false);

  testing::ExpectMatchesReference(ToQImage(window_image),
                                  std::filesystem::path(QZ_SOURCE_DIR) / "src/render/testdata/render_fixture.png");
}

}  // namespace
}  // namespace qz
