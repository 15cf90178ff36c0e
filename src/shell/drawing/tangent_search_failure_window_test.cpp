// The three-element tangent circle's search failing in the running program:
// a line so long that the search's arithmetic overflows (a construction
// line drawn from -1e140 to 1e140, typed into the input box) and two
// points above it. The search reports "接円計算で失敗しました" and
// the command starts again, instead of offering circles of no size.
#include <gtest/gtest.h>
#include "support/cursor_recorder.h"

#include <string>

#include "shell/drawing/draw_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

class TangentSearchFailure : public testing_support::DrawWindowTest {};

TEST_F(TangentSearchFailure, AnOverflowingSearchIsReportedAndTheCommandRestarts) {
  TMDIChild& doc = NewDrawing();
  TypedLine("-1e140,0", "1e140,0");
  ASSERT_EQ(doc.ElementCount, 1);
  ASSERT_DOUBLE_EQ(doc.Elements[0].Line.X2, 1e140);
  StartCommand(kPointTab, "PointButton");
  Type("20,20");
  Type("0,30");
  ASSERT_EQ(doc.ElementCount, 3);

  StartCommand(kCircleTab, "Circle3LButton");
  ASSERT_EQ(form().CurrentCommand, 2020);
  ClickAt(5, 0);  // the line
  EXPECT_EQ(Prompt(), Jp("接円対象要素２を選択して下さい"));
  ClickAt(20, 20);  // the points
  ClickAt(0, 30);
  ASSERT_FALSE(responder().shown.empty());
  EXPECT_EQ(responder().shown.back().text, Jp("接円計算で失敗しました"));
  EXPECT_EQ(Prompt(), Jp("接円対象要素１を選択して下さい")) << "the command starts again";
  EXPECT_EQ(doc.ElementCount, 3) << "no circle is added";

  // The same picks on an ordinary line give circles to choose from.
  TypedLine("-100,10", "100,10");
  StartCommand(kCircleTab, "Circle3LButton");
  const std::size_t boxes = responder().shown.size();
  ClickAt(50, 10);
  ClickAt(20, 20);
  // The search from a grid of starts shows the hourglass while it runs.
  const std::vector<int> cursors = testing::CursorsDuring([&] { ClickAt(0, 30); });
  ASSERT_GE(cursors.size(), 2u);
  EXPECT_EQ(cursors.front(), platform::crHourGlass);
  EXPECT_EQ(cursors.back(), platform::crDefault);
  EXPECT_EQ(responder().shown.size(), boxes);
  EXPECT_EQ(Prompt(), Jp("接円を選択して下さい"));
}

}  // namespace
}  // namespace qz
