#include "commands/draw_steps.h"

#include <gtest/gtest.h>

#include <numbers>

#include "commands/draw/draw_test_fixture.h"
#include "platform/events.h"
#include "render/view_transform.h"

namespace qz::testing {
namespace {

using platform::MouseButton;

class PickedPoints : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    Button("AutoPointButton").SetDown(false);  // a click on an element picks it
  }
  /// Moves the mouse onto model point (x, y) with no key held, then clicks
  /// there with `shift` held, through the drawing window's handlers.
  void PressAt(double x, double y, platform::ShiftState shift) {
    const ScreenPoint s = WorldToScreen(doc(), x, y);
    const int X = static_cast<int>(s.x), Y = static_cast<int>(s.y);
    doc().IgnoreNextMove = 0;
    input().FormMouseMove(0, X, Y);
    input().FormMouseDown(MouseButton::mbLeft, shift, X, Y);
    input().FormMouseUp(MouseButton::mbLeft, shift, X, Y);
  }
};

// The two ends of a new line are picked on an existing line and on an arc;
// Shift held at the press takes the line's mid point and the arc's centre.
TEST_F(PickedPoints, ShiftAtThePressTakesMidPointAndCentre) {
  struct Case {
    platform::ShiftState onLine, onArc;
    tgDPoint start, end;
  };
  const Case cases[] = {
      {0, 0, {40, 0}, {110, 0}},
      {platform::ssShift, 0, {20, 0}, {110, 0}},
      {0, platform::ssShift, {40, 0}, {100, 0}},
      {platform::ssShift | platform::ssAlt, platform::ssShift, {20, 0}, {100, 0}},
  };
  AddLine(0, 0, 40, 0);
  doc().AddArc(0, 0, 1, 100, 0, 10, 0, std::numbers::pi / 2, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.onLine << " " << c.onArc);
    const int before = Count();
    Start(1000);
    PressAt(30, 0, c.onLine);
    ASSERT_EQ(Prompt(), "終点を入力して下さい");
    PressAt(108, 6, c.onArc);
    ASSERT_EQ(Count(), before + 1);
    tgDrawBase& made = el(before);
    EXPECT_NEAR(made.Line.X1, c.start.x, 1e-9);
    EXPECT_NEAR(made.Line.Y1, c.start.y, 1e-9);
    EXPECT_NEAR(made.Line.X2, c.end.x, 1e-9);
    EXPECT_NEAR(made.Line.Y2, c.end.y, 1e-9);
    doc().SetDeleted(before, true);  // out of the way of the next case's picks
  }
}

// A pick sent outside the window's handlers comes with no key held, whatever
// the last mouse press held.
TEST_F(PickedPoints, PickOutsideTheHandlersHasNoShift) {
  AddLine(0, 0, 40, 0);
  Start(0);
  PressAt(30, 0, platform::ssShift);
  ASSERT_EQ(Count(), 2);
  EXPECT_DOUBLE_EQ(el(1).D[0], 20);
  doc().PickState = 0;
  At(CE_PICK, 30, 0);
  ASSERT_EQ(Count(), 3);
  EXPECT_DOUBLE_EQ(el(2).D[0], 40);
  EXPECT_DOUBLE_EQ(el(2).D[1], 0);
}

}  // namespace
}  // namespace qz::testing
