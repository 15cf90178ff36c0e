#include "cadlib/ci_model_routines.h"

#include <gtest/gtest.h>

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

TEST(ModelRoutines, ReducedPictures) {
  platform::Bitmap small(20, 5);
  platform::Bitmap r8 = ReduceBitmap8(small);
  EXPECT_EQ(r8.Width(), 2);
  EXPECT_EQ(r8.Height(), 1);
  // 5000 x 100 after the division: held to 4096 on the long side.
  platform::Bitmap wide(20000, 400);
  platform::Bitmap r4 = ReduceBitmap4(wide);
  EXPECT_EQ(r4.Width(), 4096);
  EXPECT_EQ(r4.Height(), 81);
  // Each pixel is the mean of what it covers.
  platform::Bitmap half(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) half.SetPixel(x, y, 0x000000);
  platform::Bitmap q = ReduceBitmap4(half);
  ASSERT_EQ(q.Width(), 2);
  EXPECT_EQ(q.GetPixel(0, 0), platform::TColor(0));
  EXPECT_EQ(q.GetPixel(1, 0), platform::TColor(0xFFFFFF));
}

}  // namespace
}  // namespace cadlib
