#include "cadlib/base/ci_device_caps.h"

#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/screen_metrics.h"

namespace cadlib {
namespace {

class DeviceCaps : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::SetScreenMetricsSource(nullptr);
    platform::Screen::SetSize(width_, height_);
  }
  const int width_ = platform::Screen::Width();
  const int height_ = platform::Screen::Height();
};

TEST_F(DeviceCaps, HeadlessScreenIsMeasuredAt96Dpi) {
  platform::Screen::SetSize(1920, 1080);
  EXPECT_EQ(GetDeviceCap(kHorzRes), 1920);
  EXPECT_EQ(GetDeviceCap(kVertRes), 1080);
  EXPECT_EQ(GetDeviceCap(kHorzSize), 508);  // 1920 / 96 inches
  EXPECT_EQ(GetDeviceCap(kVertSize), 286);  // 285.75 mm, whole millimetres
  EXPECT_EQ(GetDeviceCap(kLogPixelsX), 96);
  EXPECT_EQ(GetDeviceCap(12), 0) << "an index not answered";
  EXPECT_DOUBLE_EQ(GetScreenMMPerPixel(), 508.0 / 1920);
  const TPoint res = GetScreenResolution();
  EXPECT_EQ(res.X, 1920);
  EXPECT_EQ(res.Y, 1080);
}

TEST_F(DeviceCaps, TheWidgetsetsScreenAnswersEachTime) {
  platform::ScreenMetrics m;
  m.width_px = 2560;
  m.height_px = 1440;
  m.width_mm = 597.0;
  m.height_mm = 336.2;
  m.logical_dpi_x = 120;
  m.logical_dpi_y = 144;
  platform::SetScreenMetricsSource([&m] { return m; });
  const TF2DPoint mm = GetMMtoPixel();
  EXPECT_DOUBLE_EQ(mm.X, 597.0 / 2560);
  EXPECT_DOUBLE_EQ(mm.Y, 336.0 / 1440);  // HORZSIZE and VERTSIZE are whole millimetres
  const TPoint dpi = GetLogPixelsPerInch();
  EXPECT_EQ(dpi.X, 120);
  EXPECT_EQ(dpi.Y, 144);
  // Asked again after the screen changed.
  m.width_px = 1280;
  EXPECT_EQ(GetScreenResolution().X, 1280);
  EXPECT_DOUBLE_EQ(GetScreenMMPerPixel(), 597.0 / 1280);
  // A screen without pixels gives no ratio, not a division by zero.
  m.width_px = m.height_px = 0;
  EXPECT_EQ(GetScreenMMPerPixel(), 0.0);
  EXPECT_EQ(GetMMtoPixel().Y, 0.0);
}

}  // namespace
}  // namespace cadlib
