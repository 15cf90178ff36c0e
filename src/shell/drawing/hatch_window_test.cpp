// Hatching as a user makes it in the running program: a rectangle drawn,
// its sides caught by a window and grouped, the group picked with the
// hatching button, the angle and pitch typed; then the drawing saved,
// opened again and painted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shell/drawing/draw_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

class HatchWindow : public testing_support::DrawWindowTest {
 protected:
  // The sides of a rectangle, caught by a window and grouped.
  void GroupedRectangle(const char* a, const char* b, double l, double bottom, double r, double t) {
    StartCommand(kLineTab, "LineBoxButton");
    Type(a);
    Type(b);
    StartCommand(kMoveTab, "TrapButton");
    ClickAt(l - 5, bottom - 5);
    ClickAt(r + 5, t + 5);
    StartCommand(kMoveTab, "GroupAddButton");
    ClickAt(r + 20, t + 20);  // the yes/no question: a left click answers yes
  }
};

TEST_F(HatchWindow, GroupedRectangleHatchedSavedReopenedAndDrawn) {
  TMDIChild& doc = NewDrawing();
  GroupedRectangle("0,0", "60,40", 0, 0, 60, 40);
  ASSERT_EQ(doc.ElementCount, 4);
  for (int i = 0; i < 4; ++i) ASSERT_NE(doc.Elements[static_cast<std::size_t>(i)].Group, 0);

  StartCommand(kEditTab, "HatchButton");
  EXPECT_EQ(form().CurrentCommand, 6090);
  EXPECT_EQ(Prompt(), Jp("グループ化済みのハッチング要素を選択して下さい"));
  ClickAt(30, 0);
  EXPECT_EQ(Prompt(), Jp("ハッチング角度を入力して下さい"));
  Type("abc");  // not a number: nothing happens
  Type("91");
  EXPECT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(doc.ElementCount, 4);
  EXPECT_EQ(Prompt(), Jp("ハッチング角度を入力して下さい"));
  Type("45");
  EXPECT_EQ(Prompt(), Jp("ハッチングピッチを入力して下さい"));
  Type("5");
  ASSERT_EQ(doc.ElementCount, 5);
  const tgDrawBase& h = Last(doc);
  ASSERT_EQ(h.Kind, EK_HATCH);
  const tgP2Array segments = doc.HatchBlocks[static_cast<std::size_t>(h.Hatch.Block)];
  // 100/sqrt(2) = 70.7 across at 45 degrees, 5 apart: 14 lines.
  ASSERT_EQ(segments.size(), 14u);
  for (const tgP2& s : segments) {
    EXPECT_NEAR(std::fabs(s.x2 - s.x1), std::fabs(s.y2 - s.y1), 1e-4);
    for (double v : {s.x1, s.x2}) EXPECT_TRUE(v > -1e-4 && v < 60 + 1e-4);
    for (double v : {s.y1, s.y2}) EXPECT_TRUE(v > -1e-4 && v < 40 + 1e-4);
  }

  TMDIChild* back = SaveCloseAndReopen("hatch.ra8");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->ElementCount, 5);
  const tgDrawBase& r = back->Elements[4];
  ASSERT_EQ(r.Kind, EK_HATCH);
  const tgP2Array& reread = back->HatchBlocks[static_cast<std::size_t>(r.Hatch.Block)];
  ASSERT_EQ(reread.size(), segments.size());
  for (std::size_t i = 0; i < reread.size(); ++i) {
    EXPECT_DOUBLE_EQ(reread[i].x1, segments[i].x1);
    EXPECT_DOUBLE_EQ(reread[i].y2, segments[i].y2);
  }
  // Every hatch line is painted along its middle half.
  Surface().Repaint();
  int inked = 0, probes = 0;
  for (const tgP2& s : reread)
    for (double t : {0.3, 0.5, 0.7}) {
      ++probes;
      inked += InkAt(s.x1 + t * (s.x2 - s.x1), s.y1 + t * (s.y2 - s.y1)) ? 1 : 0;
    }
  EXPECT_EQ(inked, probes);
}

// Three sides of a square: the sweep finds one side alone across a band
// wider than a pitch, which no hatch line can close; nothing is added.
TEST_F(HatchWindow, AnOpenOutlineIsRefused) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,0", "50,0");
  TypedLine("50,0", "50,50");
  TypedLine("50,50", "0,50");
  StartCommand(kMoveTab, "TrapButton");
  ClickAt(-5, -5);
  ClickAt(55, 55);
  StartCommand(kMoveTab, "GroupAddButton");
  ClickAt(80, 80);
  ASSERT_NE(doc.Elements[0].Group, 0);
  StartCommand(kEditTab, "HatchButton");
  ClickAt(25, 0);
  Type("45");
  Type("5");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Jp("ハッチング範囲が閉じていません。"));
  EXPECT_EQ(Prompt(), Jp("グループ化済みのハッチング要素を選択して下さい"));
  EXPECT_EQ(doc.ElementCount, 3);
}

// Corners of an imported outline that stop short or run past by 0.002 to
// 0.8 are hatched as the closed outline beside them is: the same lines.
TEST_F(HatchWindow, CornersThatMissByLittleAreHatchedAsTheClosedOutline) {
  TMDIChild& doc = NewDrawing();
  auto outline = [&](double dx, bool imperfect, int group) {
    const double m = imperfect ? 1 : 0;
    const int first = doc.ElementCount;
    doc.AddLine(1, 0, 1, dx + 0, 0, dx + 60 + 0.5 * m, 0, 1);        // runs past the right side
    doc.AddLine(1, 0, 1, dx + 60, 0.3 * m, dx + 60, 40 + 0.002 * m, 1);  // stops short, then runs past
    doc.AddLine(1, 0, 1, dx + 60 - 0.8 * m, 40, dx + 0, 40, 1);      // stops short of the right side
    doc.AddLine(1, 0, 1, dx + 0, 40, dx + 0, 0.002 * m, 1);          // stops short of the bottom
    for (int i = first; i < doc.ElementCount; ++i) doc.Elements[static_cast<std::size_t>(i)].Group = static_cast<std::int16_t>(group);
  };
  outline(0, false, 1);
  outline(100, true, 2);
  Surface().Repaint();
  auto hatch = [&](double x, double y) {
    StartCommand(kEditTab, "HatchButton");
    ClickAt(x, y);
    Type("0");
    Type("5");
    const tgDrawBase& h = Last(doc);
    EXPECT_EQ(h.Kind, EK_HATCH);
    return h.Kind == EK_HATCH ? doc.HatchBlocks[static_cast<std::size_t>(h.Hatch.Block)] : tgP2Array{};
  };
  const tgP2Array closed = hatch(30, 0);
  const tgP2Array imperfect = hatch(130, 40);
  EXPECT_TRUE(responder().shown.empty()) << responder().shown[0].text;
  ASSERT_EQ(closed.size(), 8u);  // y = 5 ... 40
  ASSERT_EQ(imperfect.size(), closed.size());
  for (std::size_t i = 0; i < closed.size(); ++i) {
    EXPECT_NEAR(imperfect[i].x1 - 100, closed[i].x1, 1e-4) << i;
    EXPECT_NEAR(imperfect[i].x2 - 100, closed[i].x2, 1e-4) << i;
    EXPECT_NEAR(imperfect[i].y1, closed[i].y1, 1e-4) << i;
    EXPECT_NEAR(imperfect[i].y2, closed[i].y2, 1e-4) << i;
  }
}

}  // namespace
}  // namespace qz
