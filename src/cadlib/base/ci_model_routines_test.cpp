#include "cadlib/base/ci_model_routines.h"

#include <gtest/gtest.h>

#include <vector>

namespace cadlib {
namespace {

TEST(ModelRoutines, NumbersBoxesAndDirections) {
  EXPECT_EQ(ConvertDoubleToSingle(1e39), 3.4e38f);
  EXPECT_EQ(ConvertDoubleToSingle(-1e39), -3.4e38f);
  EXPECT_EQ(ConvertDoubleToSingle(2.5), 2.5f);
  struct Case {
    int mode;
    double angle, expect;
  } cases[] = {{1, 135, 315}, {1, 180, 0}, {1, 270, 90}, {1, 90, 90}, {1, 300, 300}, {0, 135, 0}, {-1, 200, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetTextAlignedRotation(c.mode, c.angle), c.expect) << c.angle;

  TFRect box{0, 10, 0, 10, 0, 0};
  EXPECT_EQ(BoxRelationByMatrix(box, {2, 3, 0, 3, 2, 0}, cnstIdentityMat), 1);
  EXPECT_EQ(BoxRelationByMatrix(box, {20, 30, 0, 30, 20, 0}, cnstIdentityMat), -1);
  EXPECT_EQ(BoxRelationByMatrix(box, {5, 30, 0, 30, 5, 0}, cnstIdentityMat), 0);
  EXPECT_EQ(BoxRelationByMatrix(BadRect(), {2, 3, 0, 3, 2, 0}, cnstIdentityMat), -1);
  TFRect r{5, 1, 0, 2, 4, 0};
  NormalizeFRect(r);
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Top, 4);
  OffsetFRect(r, 1, 2, 3);
  EXPECT_EQ(r.Right, 6);
  EXPECT_EQ(r.Z2, 3);
  EXPECT_EQ(UnitRect().Top, 1);
  EXPECT_TRUE(IsNonZeroFPoint({0, 0, 1e-300}));
  EXPECT_FALSE(IsNonZeroFPoint({0, 0, 0}));
  EXPECT_EQ(AddOrSubFPoint({1, 2, 3}, {1, 1, 1}, false).Z, 2);
}

TEST(ModelRoutines, TextMacros) {
  MacroStrings() = {"COMPANY=Acme", "no equals sign"};
  EXPECT_EQ(ApplyTextMacros("(c) company %%D %%p %%c"), "(c) Acme \xB0 \xB1 \\U+2205");
  MacroStrings().clear();
  EXPECT_EQ(ApplyTextMacros("company"), "company");
}

TEST(ModelRoutines, ReducedPictureSizes) {
  struct Case {
    int w, h, by, ew, eh;
  } cases[] = {
      {20, 5, 8, 2, 1},          // 5 / 8 is 0: raised to 1
      {5, 3, 8, 1, 1},
      {3, 40, 4, 1, 10},
      {20000, 400, 4, 4096, 81},  // 5000 x 100: held to 4096 on the long side
      {400, 20000, 4, 81, 4096},
      {20000, 4, 4, 4096, 1},     // 5000 x 1, then 4096 x 0: raised to 1
  };
  for (const Case& c : cases) {
    platform::Bitmap b = (c.by == 4 ? ReduceBitmap4 : ReduceBitmap8)(platform::Bitmap(c.w, c.h));
    EXPECT_EQ(b.Width(), c.ew) << c.w << " x " << c.h << " / " << c.by;
    EXPECT_EQ(b.Height(), c.eh) << c.w << " x " << c.h << " / " << c.by;
  }
}

TEST(ModelRoutines, ReducedPicturesAverageThePixelsTheyCover) {
  // 8 x 4 by 4: two pixels of 4 x 4 each. The left block's red runs 0,
  // 16, ... 240 (mean 120); its green is 255 on the top two rows (mean
  // 127.5, cut to 127); one blue 3 (mean 0.1875, cut to 0).
  platform::Bitmap p(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      p.SetPixel(x, y, x < 4 ? platform::TColor(16 * (4 * y + x)) | (y < 2 ? 0xFF00 : 0) : 0x302010);
  p.SetPixel(3, 3, p.GetPixel(3, 3) | 0x030000);
  platform::Bitmap q = ReduceBitmap4(p);
  ASSERT_EQ(q.Width(), 2);
  ASSERT_EQ(q.Height(), 1);
  EXPECT_EQ(q.GetPixel(0, 0), platform::TColor(0x007F78));
  EXPECT_EQ(q.GetPixel(1, 0), platform::TColor(0x302010));

  // 10 x 3 by 4 is 2 x 1: the picture is stretched over the copy, each
  // pixel covering five columns; one black column in the left five.
  platform::Bitmap s(10, 3);
  for (int y = 0; y < 3; ++y) s.SetPixel(4, y, 0);
  platform::Bitmap t = ReduceBitmap4(s);
  EXPECT_EQ(t.GetPixel(0, 0), platform::TColor(0xCCCCCC));  // 255 * 4 / 5
  EXPECT_EQ(t.GetPixel(1, 0), platform::TColor(0xFFFFFF));

  // A one-bit picture in red and yellow stays one bit in those colours:
  // each mean takes the nearer one.
  const platform::TColor red = 0x0000FF, yellow = 0x00FFFF;
  std::vector<std::uint32_t> pixels(8 * 4, platform::ColorToPixel(red));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x < 4) == (y > 0)) pixels[std::size_t(y * 8 + x)] = platform::ColorToPixel(yellow);
  platform::Bitmap mono;
  mono.Assign(8, 4, platform::TPixelFormat::pf1bit, pixels, {red, yellow});
  platform::Bitmap m = ReduceBitmap4(mono);
  EXPECT_EQ(m.PixelFormat(), platform::TPixelFormat::pf1bit);
  EXPECT_EQ(m.Palette(), (std::vector<platform::TColor>{red, yellow}));
  EXPECT_EQ(m.GetPixel(0, 0), yellow);  // three quarters yellow
  EXPECT_EQ(m.GetPixel(1, 0), red);     // a quarter yellow
}

}  // namespace
}  // namespace cadlib
