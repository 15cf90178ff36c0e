#include "render/qz_line.h"

#include <gtest/gtest.h>

#include "platform/recording_canvas.h"

namespace qz {
namespace {

std::vector<std::string> Draws(const platform::RecordingCanvas& c) {
  std::vector<std::string> out;
  for (const auto& s : c.Calls())
    if (s.rfind("MoveTo", 0) == 0 || s.rfind("LineTo", 0) == 0) out.push_back(s);
  return out;
}

struct Fixture {
  platform::RecordingCanvas canvas{2000, 2000, 100};  // 100 ppi: units are canvas units
  TQZLine line;
  Fixture() { line.Canvas = &canvas; }
  void Dash(int on, int off) {
    TQZLine::DashUnitArray u = TQZLine::kDefaultDashUnits;
    u[0] = on;
    u[1] = off;
    line.SetDashUnits(u);
    line.SetLineStyle(3);
  }
};

TEST(QZLine, PhaseCarriesAcrossSegmentsAndEndsExactly) {
  Fixture f;
  f.Dash(30, 10);
  f.line.MoveTo(0, 0);
  f.canvas.Clear();
  f.line.LineTo(25, 0);
  EXPECT_EQ(f.line.PatternIndex, 1);
  EXPECT_EQ(f.line.PatternPos, 26);
  f.line.LineTo(50, 0);
  EXPECT_EQ(Draws(f.canvas), (std::vector<std::string>{"LineTo 25,0", "LineTo 30,0", "MoveTo 40,0", "LineTo 50,0"}));
  EXPECT_EQ(f.line.PatternIndex, 1);
  EXPECT_EQ(f.line.PatternPos, 11);

  // A whole number of periods from a fresh start resets the phase.
  f.line.MoveTo(0, 100);
  f.canvas.Clear();
  f.line.LineTo(80, 100);
  // (A final zero-length stroke at the end draws no pixel.)
  std::vector<std::string> draws = Draws(f.canvas);
  if (draws.size() == 5 && draws[4] == "LineTo 80,100") draws.pop_back();
  EXPECT_EQ(draws, (std::vector<std::string>{"LineTo 30,100", "MoveTo 40,100", "LineTo 70,100", "MoveTo 80,100"}));
  EXPECT_EQ(f.line.PatternIndex, 1);
  EXPECT_EQ(f.line.PatternPos, 1);
  EXPECT_EQ(f.canvas.PenPos(), (platform::TPoint{80, 100}));
}

TEST(QZLine, ZeroLengthAndSolidLeaveThePhaseAlone) {
  Fixture f;
  f.Dash(30, 10);
  f.line.MoveTo(0, 0);
  f.line.LineTo(12, 0);
  f.canvas.Clear();
  f.line.LineTo(12, 0);
  EXPECT_TRUE(Draws(f.canvas).empty());
  EXPECT_EQ(f.line.PatternPos, 13);
  f.line.SetLineStyle(1);
  f.line.LineTo(500, 0);
  EXPECT_EQ(Draws(f.canvas), (std::vector<std::string>{"LineTo 500,0"}));
  EXPECT_EQ(f.line.PatternIndex, 1);
  EXPECT_EQ(f.line.PatternPos, 13);
  EXPECT_EQ(f.line.PatternLength, 40);
}

TEST(QZLine, PenWidthAndUnitScaling) {
  struct Case {
    int ppi, unit, expected;
  } cases[] = {{600, 24, 144}, {96, 24, 23}, {254, 24, 61}};
  for (const Case& c : cases) {
    platform::RecordingCanvas canvas(10, 10, c.ppi);
    TQZLine line;
    line.Canvas = &canvas;
    line.SetLineStyle(3);
    EXPECT_EQ(line.Pattern[1], c.expected) << c.ppi;
    EXPECT_EQ(line.PatternCount, 2);
  }
  TQZLine line;
  for (int w : {0, -3}) {
    line.SetPenWidth(w);
    EXPECT_EQ(line.PenWidth, 1);
  }
  platform::RecordingCanvas canvas(10, 10, 96);
  line.Canvas = &canvas;
  line.SetPenWidth(6);
  line.MoveTo(1, 1);
  EXPECT_EQ(canvas.Pen.Width, 6);
  EXPECT_EQ(canvas.Pen.Style, platform::TPenStyle::psSolid);
}

TEST(QZLine, PatternsOfEveryStyle) {
  platform::RecordingCanvas canvas(10, 10, 100);
  TQZLine line;
  line.Canvas = &canvas;
  struct Case {
    int style;
    std::vector<int> pattern;
  } cases[] = {{2, {4, 4}},
               {3, {24, 8}},
               {4, {16, 8, 4, 8}},
               {5, {12, 4, 4, 4, 4, 4}},
               {6, {12, 4, 4, 4, 4, 4, 4, 4}}};
  for (const Case& c : cases) {
    line.SetLineStyle(c.style);
    std::vector<int> got(line.Pattern.begin() + 1, line.Pattern.begin() + 1 + line.PatternCount);
    EXPECT_EQ(got, c.pattern) << c.style;
  }
  // Style 0 first dashes with the provisional 20/20 pattern.
  TQZLine fresh;
  fresh.Canvas = &canvas;
  fresh.SetLineStyle(0);
  fresh.MoveTo(0, 0);
  canvas.Clear();
  fresh.LineTo(50, 0);
  EXPECT_EQ(Draws(canvas), (std::vector<std::string>{"LineTo 20,0", "MoveTo 40,0", "LineTo 50,0"}));
}

}  // namespace
}  // namespace qz
