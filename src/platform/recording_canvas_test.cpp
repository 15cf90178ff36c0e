#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

TEST(RecordingCanvas, ListsCallsWithThePenStateTheyDrawWith) {
  RecordingCanvas c;
  c.Pen.Mode = TPenMode::pmXor;
  c.MoveTo(10, 20);
  c.LineTo(30, 20);
  EXPECT_EQ(c.Text(), "pen XOR; MoveTo 10,20; LineTo 30,20");
  EXPECT_EQ(c.PenPos(), (TPoint{30, 20}));
}

TEST(RecordingCanvas, ListsOnlyWhatChangedAndOnlyBeforeACallThatUsesIt) {
  RecordingCanvas c;
  c.Pen.Color = RGB(0xFF, 0, 0);
  c.Pen.Width = 2;
  c.Pen.Style = TPenStyle::psDot;
  c.Brush.Color = clBlue;
  c.FillRect({0, 0, 5, 5});  // the brush only
  c.Rectangle(1, 2, 3, 4);   // now the pen
  c.Pen.Mode = TPenMode::pmNotXor;
  c.Pen.Mode = TPenMode::pmCopy;  // changed back before anything was drawn
  c.Ellipse(0, 0, 8, 8);
  c.Brush.Style = TBrushStyle::bsClear;
  c.Arc(0, 0, 10, 10, 10, 5, 10, 5);  // arcs do not fill: brush not listed
  c.Rectangle(0, 0, 2, 2);
  const std::vector<std::string> expected = {
      "brush color FF0000",
      "FillRect 0,0,5,5",
      "pen color 0000FF, width 2, dot",
      "Rectangle 1,2,3,4",
      "Ellipse 0,0,8,8",
      "Arc 0,0,10,10 10,5 10,5",
      "brush clear",
      "Rectangle 0,0,2,2",
  };
  EXPECT_EQ(c.Calls(), expected);
}

TEST(RecordingCanvas, ListsTextInUtf8WithFontAndAlignment) {
  RecordingCanvas c;
  c.Font.Name = Jp("ＭＳ ゴシック");
  c.Font.Height = 20;
  c.Font.Escapement = 900;
  c.Font.Color = clRed;
  c.SetTextAlign(TA_LEFT | TA_BOTTOM);
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(5, 6, Jp("寸法"));
  c.TextOut(7, 8, "A");
  const std::vector<std::string> expected = {
      "brush clear",
      "font \"ＭＳ ゴシック\", height 20, esc 900, color 0000FF",
      "align left bottom",
      "TextOut 5,6 \"寸法\"",
      "TextOut 7,8 \"A\"",
  };
  EXPECT_EQ(c.Calls(), expected);
  // Half the cell height per byte: four bytes for two Japanese characters.
  EXPECT_EQ(c.TextExtent(Jp("寸法")), (TSize{40, 20}));
}

TEST(RecordingCanvas, ListsPointListsBitmapsAndPixels) {
  RecordingCanvas c;
  const TPoint pts[] = {{0, 0}, {4, 0}, {4, 4}, {9, 9}, {9, 12}};
  const int counts[] = {3, 2};
  c.SetPolyFillMode(TPolyFillMode::Winding);
  c.PolyPolygon(pts, counts);
  c.Polyline(std::span<const TPoint>(pts, 2));
  const int too_many[] = {4, 9};  // counts past the points are cut
  c.PolyPolyline(pts, too_many);
  Bitmap b(3, 2);
  c.Draw(1, 2, b);
  c.StretchDraw({0, 0, 30, 20}, b);
  c.CopyRect({0, 0, 6, 4}, b, {0, 0, 3, 2}, true);
  c.SetPixel(3, 4, clLime);
  const std::vector<std::string> expected = {
      "fill winding",
      "PolyPolygon 0,0 4,0 4,4 | 9,9 9,12",
      "Polyline 0,0 4,0",
      "PolyPolyline 0,0 4,0 4,4 9,9 | 9,12",
      "Draw 1,2 3x2",
      "StretchDraw 0,0,30,20 3x2",
      "CopyRect 0,0,6,4 from 0,0,3,2 halftone",
      "SetPixel 3,4 00FF00",
  };
  EXPECT_EQ(c.Calls(), expected);
}

TEST(RecordingCanvas, ClearForgetsTheListButKeepsTheState) {
  RecordingCanvas c(640, 480, 600);
  c.Pen.Mode = TPenMode::pmNotXor;
  c.LineTo(1, 1);
  c.Clear();
  c.LineTo(2, 2);
  EXPECT_EQ(c.Text(), "LineTo 2,2");
  EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 640, 480}));
  EXPECT_EQ(c.PixelsPerInch(), 600);
  EXPECT_EQ(c.GetPixel(0, 0), clNone);
}

}  // namespace
}  // namespace platform
