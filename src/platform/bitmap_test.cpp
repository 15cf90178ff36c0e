#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace platform {
namespace {

std::set<TColor> ColorsOf(const Bitmap& b) {
  std::set<TColor> s;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) s.insert(b.GetPixel(x, y));
  return s;
}

Bitmap Gradient(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(x * 255 / w, y * 255 / h, 128));
  return b;
}

TEST(Bitmap, MonochromeKeepsOnlyBlackAndWhiteByBrightness) {
  Bitmap b(4, 1);
  b.SetPixel(0, 0, RGB(250, 250, 0));  // bright yellow
  b.SetPixel(1, 0, RGB(0, 0, 140));    // dark blue
  b.SetPixel(2, 0, RGB(128, 128, 128));
  b.SetPixel(3, 0, RGB(120, 120, 120));
  b.SetMonochrome(true);
  EXPECT_TRUE(b.Monochrome());
  EXPECT_EQ(b.GetPixel(0, 0), clWhite);
  EXPECT_EQ(b.GetPixel(1, 0), clBlack);
  EXPECT_EQ(b.GetPixel(2, 0), clWhite);
  EXPECT_EQ(b.GetPixel(3, 0), clBlack);
}

TEST(Bitmap, SixteenColoursUseTheStandardColours) {
  Bitmap b = Gradient(40, 30);
  b.SetPixelFormat(TPixelFormat::pf4bit);
  const auto& p = b.Palette();
  ASSERT_EQ(p.size(), 16u);
  for (TColor c : ColorsOf(b)) EXPECT_NE(std::find(p.begin(), p.end(), c), p.end()) << std::hex << c;
  b.SetPixel(0, 0, RGB(250, 5, 5));  // drawn later: the nearest standard colour
  EXPECT_EQ(b.GetPixel(0, 0), clRed);
}

TEST(Bitmap, EightBitsKeepUpTo256ColoursExactly) {
  Bitmap few = Gradient(16, 16);  // 256 colours at most
  const auto before = ColorsOf(few);
  few.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_EQ(ColorsOf(few), before);

  Bitmap many = Gradient(200, 200);
  many.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_LE(ColorsOf(many).size(), 256u);
  EXPECT_LE(many.Palette().size(), 256u);
}

TEST(Bitmap, RowsOf24BitsReadAndWrite) {
  Bitmap b(3, 2);
  const std::uint8_t row[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};  // blue, green, red
  ASSERT_TRUE(b.WriteRow24(1, row));
  EXPECT_EQ(b.GetPixel(0, 1), clBlue);
  EXPECT_EQ(b.GetPixel(2, 1), clRed);
  std::uint8_t back[9] = {};
  ASSERT_TRUE(b.ReadRow24(1, back));
  EXPECT_TRUE(std::equal(row, row + 9, back));
  EXPECT_FALSE(b.ReadRow24(2, back));
  EXPECT_FALSE(b.WriteRow24(-1, row));
}

TEST(Bitmap, SetSizeKeepsTheOverlapAndWhitensTheRest) {
  Bitmap b(4, 4);
  b.Fill(clRed);
  b.SetSize(6, 2);
  EXPECT_EQ(b.GetPixel(3, 1), clRed);
  EXPECT_EQ(b.GetPixel(5, 1), clWhite);
  EXPECT_EQ(b.GetPixel(0, 2), clNone);
  b.SetSize(-3, 5);
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, CopiesAreIndependentAndMovedBitmapsKeepTheirCanvas) {
  Bitmap a(5, 5);
  Canvas& ca = a.GetCanvas();
  Bitmap copy = a;
  copy.SetPixel(1, 1, clBlue);
  EXPECT_EQ(a.GetPixel(1, 1), clWhite);
  Bitmap moved = std::move(copy);
  moved.GetCanvas().SetPixel(2, 2, clRed);
  EXPECT_EQ(moved.GetPixel(2, 2), clRed);
  EXPECT_EQ(moved.GetPixel(1, 1), clBlue);
  ca.SetPixel(0, 0, clLime);  // the first canvas still draws on its own bitmap
  EXPECT_EQ(a.GetPixel(0, 0), clLime);
}

TEST(ImageList, AddsCutsAndDrawsByIndex) {
  ImageList list(4, 4);
  Bitmap big(10, 10);
  big.Fill(clRed);
  EXPECT_EQ(list.Add(big), 0);
  Bitmap small(2, 2);
  small.Fill(clBlue);
  EXPECT_EQ(list.Add(small), 1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0)->Width(), 4);
  EXPECT_EQ(list.Get(1)->GetPixel(3, 3), clWhite);  // padded
  EXPECT_EQ(list.Get(2), nullptr);

  Bitmap target(10, 10);
  EXPECT_TRUE(list.Draw(target.GetCanvas(), 5, 5, 1));
  EXPECT_EQ(target.GetPixel(5, 5), clBlue);
  EXPECT_EQ(target.GetPixel(8, 8), clWhite);
  EXPECT_FALSE(list.Draw(target.GetCanvas(), 0, 0, 7));

  // Another index for an image already held shows the same picture.
  EXPECT_EQ(list.AddAgain(0), 2);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(2)->GetPixel(3, 3), clRed);
  EXPECT_EQ(list.Get(1)->GetPixel(0, 0), clBlue);
  EXPECT_EQ(list.AddAgain(3), -1);
  EXPECT_EQ(list.AddAgain(-1), -1);
  EXPECT_EQ(list.Count(), 3);
}

}  // namespace
}  // namespace platform
