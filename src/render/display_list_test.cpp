#include "render/display_list.h"

#include "document/geometry.h"
#include "render/render_test_support.h"
#include "render/screen_pen.h"

namespace qz {
namespace {

using testing::RenderTest;

class DisplayListTest : public RenderTest {};

TEST_F(DisplayListTest, HoldsAtMost2999Entries) {
  ClearDrawBuf(window);
  for (int i = 0; i < 3000; ++i) AddDrawBuf(window, DB_LINE, {double(i), 0, double(i), 1});
  EXPECT_EQ(DrawBufCount(window), 2999);
  EXPECT_DOUBLE_EQ(DrawBufEntry(window, 2998).D[0], 2998);
}

TEST_F(DisplayListTest, EntriesKeepThePenTheyWereAddedWith) {
  ClearDrawBuf(window);
  SetDrawPen(window, 7, 1, 2);
  AddDrawBuf(window, DB_LINE, {0, 0, 40, 0});
  SetDrawPen(window, 3, 0, 1);
  EXPECT_EQ(DrawBufEntry(window, 0).Color, 7);
  EXPECT_TRUE(FlushDrawBuf(window));
  EXPECT_EQ(window.PenColor, 7);
  EXPECT_EQ(window.PenLineType, 1);
  EXPECT_EQ(window.PenWidth, 2);
}

TEST_F(DisplayListTest, FlushSkipsInvisibleDiscsAndTrianglesAndDrawsTwice) {
  ClearDrawBuf(window);
  EXPECT_FALSE(FlushDrawBuf(window));
  AddDrawBuf(window, DB_FILLED_DISC, {0, 0, 0});
  // A triangle covering the window with every vertex outside it.
  AddDrawBuf(window, DB_FILLED_TRIANGLE, {-5000, -5000, 5000, -5000, 0, 5000});
  canvas.Clear();
  EXPECT_FALSE(FlushDrawBuf(window));
  EXPECT_EQ(Count(Take(), "Polygon"), 0);

  ClearDrawBuf(window);
  SetDrawPen(window, 2, 0, 1);
  AddDrawBuf(window, DB_HOLLOW_TRIANGLE, {0, 0, 10, 0, 0, 10});
  AddDrawBuf(window, DB_FILLED_DISC, {0, 0, 5});
  AddDrawBuf(window, DB_ARC, {0, 0, 50, 0, kTwoPi});
  canvas.Clear();
  EXPECT_TRUE(FlushDrawBuf(window));
  auto first = Take();
  EXPECT_EQ(Count(first, "Polygon 500,400 510,400 500,390"), 1);
  EXPECT_EQ(Count(first, "Ellipse 495,395,505,405"), 1);
  EXPECT_EQ(Count(first, "Arc "), 1);  // 0 to 2 pi is a full circle
  EXPECT_TRUE(FlushDrawBuf(window));
  auto second = Take();
  EXPECT_EQ(Count(second, "Polygon"), 1);
  EXPECT_EQ(Count(second, "Ellipse"), 1);
}

TEST_F(DisplayListTest, HollowShapesFillWithTheBackground) {
  ClearDrawBuf(window);
  SetDrawPen(window, 2, 0, 1);
  AddDrawBuf(window, DB_HOLLOW_DISC, {0, 0, 5});
  FlushDrawBuf(window);
  EXPECT_EQ(canvas.Brush.Color, PaletteColor(PAL_BACKGROUND));
  EXPECT_EQ(canvas.Pen.Color, PaletteColor(2));
}

}  // namespace
}  // namespace qz
