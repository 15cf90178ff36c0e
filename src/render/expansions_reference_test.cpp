// End-to-end check of the expansions: one element of every dimension, note
// and mark kind rendered through the raster canvas and compared with a
// reference image kept beside this test. On a mismatch the rendered image
// (.out.png) and a difference image (.diff.png, differing pixels in red)
// are kept in a scratch folder named in the failure.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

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

// Stores a record with its body doubles, its flag bytes at `flagOffset`
// bytes into the body, and its strings.
void Put(TMDIChild& w, int kind, int colour, std::vector<double> values, int flagOffset,
         std::vector<int> flags, std::string_view s1 = {}, std::string_view s2 = {},
         std::string_view s3 = {}) {
  const int index = w.AppendElement();
  ASSERT_GE(index, 0);
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  e.Kind = static_cast<std::uint8_t>(kind);
  e.Color = static_cast<std::uint8_t>(colour);
  e.Width = 1;
  e.Str1 = w.AppendString(s1);
  e.Str2 = w.AppendString(s2);
  e.Str3 = w.AppendString(s3);
  for (std::size_t i = 0; i < values.size(); ++i) e.D[i] = values[i];
  for (std::size_t i = 0; i < flags.size(); ++i)
    e.Body[static_cast<std::size_t>(flagOffset) + i] = static_cast<std::uint8_t>(flags[i]);
}

void BuildFixture(TMDIChild& w) {
  w.Pages[0].Paper = 4;
  // Linear with deviations, diameter, leader and radius dimensions.
  w.AddLine(0, 0, 1, 10, 20, 50, 20, 0);
  Put(w, EK_DIM_LINEAR, 4, {30, 40, 10, 20, 50, 20, kHalfPi}, 56, {0, 6, 6, 0, 0, 0}, "40",
      "-0.1", "+0.2");
  w.AddCircle(0, 0, 1, 90, 30, 12, 0);
  Put(w, EK_DIM_DIAMETER, 4, {115, 45, 90, 30, 12}, 40, {6, 6, 0}, platform::Jp("φ24"));
  Put(w, EK_DIM_LEADER, 4, {70, 55, 90, 30, 12}, 40, {9, 0, 1}, "R12");
  w.AddCircle(0, 0, 1, 150, 30, 15, 0);
  Put(w, EK_DIM_RADIUS, 4, {175, 45, 150, 30, 15, 0}, 48, {1, 0, 0}, "R15");
  // Chamfer, angle, coordinate, baseline and running dimensions.
  w.AddLine(0, 0, 1, 10, 70, 20, 80, 0);
  Put(w, EK_DIM_CHAMFER, 4, {30, 90, 10, 70, 20, 80}, 48, {6, 0}, "C10");
  Put(w, EK_DIM_ANGLE, 4, {60 + 20 * std::cos(kPi / 6), 80, 60, 70, 0, kPi / 3, 5, 5}, 64,
      {3, 7, 0, 0, 0}, "60d");
  Put(w, EK_DIM_COORDINATE, 4, {110, 90, 100, 75}, 32, {7, 0}, "", "Y75", "X100");
  Put(w, EK_DIM_BASELINE, 4, {140, 95, 130, 65, 130, 90}, 48, {0}, "25");
  Put(w, EK_DIM_RUNNING, 4, {160, 92, 160, 65, 160, 88}, 48, {0}, "23");
  // Leader note, arrows, balloon, tolerance frame and datum box.
  Put(w, EK_LEADER_TEXT, 2, {10, 105, 20, 120}, 32, {9, 1}, "NOTE");
  Put(w, EK_ARROW, 2, {40, 105, 55, 115}, 64, {6});
  Put(w, EK_ARROW2, 2, {60, 105, 75, 120, 70, 105}, 64, {12});
  Put(w, EK_ARROW3, 2, {80, 105, 100, 120, 95, 110, 85, 115}, 64, {10});
  Put(w, EK_BALLOON, 2, {110, 105, 120, 120, 6}, 40, {7, 0}, "1,A");
  Put(w, EK_GEOM_TOLERANCE, 2, {135, 105, 135, 120, 140, 120}, 48, {9, 6, 0}, "0.05,A,B");
  Put(w, EK_GEOM_TOLERANCE, 2, {185, 98, 185, 103, 185, 110}, 48, {14, 13, 0}, "A");
  // Roughness and finish marks on two lines.
  w.AddLine(0, 0, 1, 10, 140, 60, 140, 0);
  Put(w, EK_ROUGHNESS_MARK, 12, {20, 145, 10, 140, 60, 140, 1}, 56, {0});
  Put(w, EK_ROUGHNESS_MARK, 12, {35, 145, 10, 140, 60, 140, 1}, 56, {3});
  Put(w, EK_ROUGHNESS_MARK, 12, {50, 135, 10, 140, 60, 140, 1}, 56, {1});
  w.AddLine(0, 0, 1, 70, 140, 130, 140, 0);
  Put(w, EK_FINISH_MARK, 12, {75, 145, 70, 140, 130, 140, 1}, 56, {0});
  Put(w, EK_FINISH_MARK, 12, {95, 145, 70, 140, 130, 140, 1}, 56, {2}, "Ra1.6", "AB", "CD");
}

TEST(ExpansionsReference, OneOfEveryKindMatchesTheStoredImage) {
  const testing::BundledFont font;  // the same glyphs on every machine
  MainScreenSwitches() = ScreenSwitches{};  // nothing hidden
  platform::Bitmap window_image(600, 420);
  TMDIChild window;
  ScreenRenderer renderer(window, window_image.GetCanvas());
  SetClientArea(window, 600, 420, false);
  BuildFixture(window);
  // 2.857 pixels per millimetre with the fixture's middle (100, 85) at the
  // window centre.
  window.Scale = 0.8;
  const double k = window.Scale * kPixelsPerMm;
  window.ViewOffset = {static_cast<std::int32_t>(std::lround(-100 * k)),
                       static_cast<std::int32_t>(std::lround(85 * k))};
  RepaintPage(window, false);

  testing::ExpectMatchesReference(ToQImage(window_image),
                                  std::filesystem::path(QZ_SOURCE_DIR) / "src/render/testdata/expansions_fixture.png");
}

}  // namespace
}  // namespace qz
