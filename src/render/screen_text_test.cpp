#include "render/screen_text.h"

#include "document/geometry.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "render/render_test_support.h"
#include "render/screen_image.h"
#include "render/screen_pen.h"

namespace qz {
namespace {

using testing::RenderTest;

class ScreenTextTest : public RenderTest {
 protected:
  ScreenTextTest() {
    window.Scale = 1.0;  // H = k0 x size
    SetDrawPen(window, 0, 0, 1);
    canvas.Clear();
  }
  static double SizeFor(double pixels) { return pixels / kPixelsPerMm; }
};

TEST_F(ScreenTextTest, TooSmallTextElementShowsItsBoxAndFourPixelsShowGlyphs) {
  EXPECT_TRUE(DrawTextElement(window, 0, 0, 0, SizeFor(3.99), "ABC", "", false));
  auto calls = Take();
  EXPECT_EQ(Count(calls, "LineTo"), 4);
  EXPECT_EQ(Count(calls, "TextOut"), 0);
  EXPECT_TRUE(DrawTextElement(window, 0, 0, 0, SizeFor(4.001), "ABC", "", false));
  calls = Take();
  EXPECT_EQ(Count(calls, "TextOut"), 1);
  EXPECT_EQ(Count(calls, "LineTo"), 0);
  // The display-list text rounds its height first: 3.5 pixels is 4.
  EXPECT_TRUE(DrawBufText(window, 0, 0, 0, SizeFor(3.5) / window.Pages[0].DimScale, "ABC", false));
  EXPECT_EQ(Count(Take(), "TextOut"), 1);
}

TEST_F(ScreenTextTest, XorDrawsTheBoxAndNegativeAnglesGetFullTurnEscapement) {
  canvas.Pen.Mode = platform::TPenMode::pmNotXor;
  EXPECT_TRUE(DrawBufText(window, 0, 0, 0, SizeFor(20), "ABC", false));
  EXPECT_EQ(Count(Take(), "TextOut"), 0);
  canvas.Pen.Mode = platform::TPenMode::pmCopy;
  EXPECT_TRUE(DrawBufText(window, 0, 0, -kHalfPi, SizeFor(20), "ABC", false));
  EXPECT_EQ(canvas.Font.Escapement, 2700);
  EXPECT_EQ(canvas.Font.Height, 20);
  EXPECT_EQ(canvas.TextAlign(), platform::TA_LEFT | platform::TA_BOTTOM);
  EXPECT_FALSE(DrawBufText(window, 0, 0, 0, SizeFor(20), "", false));
}

TEST_F(ScreenTextTest, SevenBytesAndMoreAreDrawnCharacterByCharacterAtTheFixedPitch) {
  EXPECT_TRUE(DrawBufText(window, 0, 0, 0, SizeFor(20), "ABCDEF", false));
  EXPECT_EQ(Count(Take(), "TextOut"), 1);
  EXPECT_TRUE(DrawBufText(window, 0, 0, 0, SizeFor(20), "ABCDEFG", false));
  auto outs = Only(Take(), "TextOut");
  ASSERT_EQ(outs.size(), 7u);
  // Pitch 1.79 x size x zoom = 10.02 px from x = 500.5 (rounded again).
  EXPECT_EQ(outs[0], "TextOut 501,401 \"A\"");
  EXPECT_EQ(outs[1], "TextOut 511,401 \"B\"");
  // Double-byte characters are one output each, advanced by twice the pitch.
  const std::string jp = platform::Jp("日本語X");  // 7 bytes
  EXPECT_TRUE(DrawBufText(window, 0, 0, 0, SizeFor(20), jp, false));
  outs = Only(Take(), "TextOut");
  ASSERT_EQ(outs.size(), 4u);
  EXPECT_EQ(outs[1], "TextOut 521,401 \"本\"");
  // Every byte from 0xE0 to 0xFF starts a double-byte cell, the three the
  // code page leaves unassigned (0xFD to 0xFF) too.
  for (const char lead : {'\xE0', '\xFC', '\xFD', '\xFF'}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(lead)));
    EXPECT_TRUE(DrawBufText(window, 0, 0, 0, SizeFor(20), std::string(1, lead) + "ABCDEF", false));
    outs = Only(Take(), "TextOut");
    ASSERT_EQ(outs.size(), 6u);
    EXPECT_EQ(outs[1], "TextOut 521,401 \"B\"");
  }
}

TEST_F(ScreenTextTest, ErasingTextPaintsItsCellsWithTheBackground) {
  SetDrawPen(window, PAL_BACKGROUND, 0, 1);
  DrawBufText(window, 0, 0, 0, SizeFor(20), "ABC", false);
  EXPECT_EQ(canvas.Brush.Style, platform::TBrushStyle::bsSolid);
  EXPECT_EQ(canvas.Brush.Color, PaletteColor(PAL_BACKGROUND));
  SetDrawPen(window, 3, 0, 1);
  DrawBufText(window, 0, 0, 0, SizeFor(20), "ABC", false);
  EXPECT_EQ(canvas.Brush.Style, platform::TBrushStyle::bsClear);
}

TEST_F(ScreenTextTest, MultiLineTextAlignsShortLinesAndCrossesATooSmallBox) {
  const double h = 20;
  EXPECT_TRUE(DrawMultiTextElement(window, 0, 0, 0, SizeFor(h), "ABCDEFGHIJ\nabcd", "", 10, 2, 2,
                                   false));
  auto outs = Only(Take(), "TextOut");
  ASSERT_EQ(outs.size(), 11u);  // ten characters, then the short line in one output
  // The 4-byte line is shifted right by 0.5 x H x 6 = 3 H = 60 pixels.
  EXPECT_EQ(outs[10], "TextOut 561,421 \"abcd\"");

  EXPECT_TRUE(DrawMultiTextElement(window, 0, 0, 0, SizeFor(2), "AB", "", 2, 1, 0, false));
  auto calls = Take();
  EXPECT_EQ(Count(calls, "LineTo"), 6);
  EXPECT_EQ(Count(calls, "TextOut"), 0);
}

// A multi-line text turned by its angle is drawn turned: its glyphs at
// the angle's escapement, each line a height further across the text's
// direction (to the right of the screen for a quarter turn), the box
// turned with them.
TEST_F(ScreenTextTest, AMultiLineTextIsDrawnAtItsAngle) {
  const double h = 20;
  EXPECT_TRUE(DrawMultiTextElement(window, 0, 0, kHalfPi, SizeFor(h), "AB\nCD", "", 2, 2, 0, false));
  EXPECT_EQ(canvas.Font.Escapement, 900);
  const auto outs = Only(Take(), "TextOut");
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[0], "TextOut 501,401 \"AB\"");
  EXPECT_EQ(outs[1], "TextOut 521,401 \"CD\"");
}

TEST_F(ScreenTextTest, MissingPictureShowsItsPathAndUnsupportedOnlyItsFrame) {
  const std::string missing = "/nonexistent/folder/picture.bmp";
  EXPECT_TRUE(DrawImageElement(window, 0, 0, 100, 80, 10, 10, missing));
  auto calls = Take();
  EXPECT_EQ(Count(calls, "TextOut"), 31);  // the path, one output per byte
  EXPECT_GE(Count(calls, "LineTo"), 4);
  EXPECT_EQ(window.PenColor, 1);
  EXPECT_EQ(platform::HeadlessResponder().shown.size(), 0u);

  SetDrawPen(window, 0, 0, 1);
  EXPECT_FALSE(DrawImageElement(window, 0, 0, 100, 80, 10, 10, "picture.png"));
  calls = Take();
  EXPECT_EQ(Count(calls, "TextOut"), 0);
  EXPECT_EQ(Count(calls, "LineTo"), 4);

  SetDrawPen(window, PAL_BACKGROUND, 0, 1);
  EXPECT_FALSE(DrawImageElement(window, 0, 0, 100, 80, 10, 10, missing));
  EXPECT_EQ(Count(Take(), "Rectangle 500,400,857,114"), 1);
}

}  // namespace
}  // namespace qz
