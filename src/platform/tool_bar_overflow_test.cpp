#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/form.h"
#include "platform/std_controls.h"
#include "platform/tool_bar.h"

namespace platform {
namespace {

// A bar narrower than its buttons hides, from the first button that would
// reach the overflow button on, every tool button (separators and hidden
// buttons kept out of the list); the bar follows its width both ways.
TEST(ToolBarOverflowTest, ButtonsThatDoNotFitGoBehindTheOverflowButton) {
  Form f;
  f.SetBounds(0, 0, 400, 100);
  auto* bar = new ToolBar(&f);
  bar->SetParent(&f);  // docked at the top: as wide as the form
  bar->SetButtonSize(30, 24);
  std::vector<ToolButton*> b;
  for (int i = 0; i < 6; ++i) {
    b.push_back(new ToolButton(&f));
    b.back()->SetParent(bar);
  }
  b[3]->SetStyle(ToolButtonStyle::tbsSeparator);  // 8 px
  b[5]->SetVisible(false);
  auto* edit = new Edit(&f);  // not a tool button: never overflowed
  edit->SetWidth(40);
  edit->SetParent(bar);
  ASSERT_EQ(bar->Width(), 400);
  EXPECT_TRUE(bar->OverflowButtons().empty());
  EXPECT_EQ(bar->OverflowButtonRect().Right - bar->OverflowButtonRect().Left, 0);

  struct Case {
    int width;
    std::vector<int> overflowed;
  };
  // Buttons end at 30, 60, 90, 98 (separator), 128; the edit at 168.
  const Case cases[] = {
      {168, {}},                          // exactly fits
      {167, {}},                          // the edit is past the edge, the buttons before the chevron
      {144, {}},                          // 128 <= 144 - 16
      {143, {4}},                         // 128 > 143 - 16
      {106, {3, 4}},                      // the separator reaches 98 > 90
      {76, {2, 3, 4}},
      {10, {0, 1, 2, 3, 4}},
      {400, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    f.SetWidth(c.width);
    ASSERT_EQ(bar->Width(), c.width);
    std::vector<ToolButton*> expected;
    for (int i : c.overflowed) expected.push_back(b[static_cast<std::size_t>(i)]);
    EXPECT_EQ(bar->OverflowButtons(), expected);
    for (int i = 0; i < 6; ++i) {
      bool want = false;
      for (int k : c.overflowed) want = want || k == i;
      EXPECT_EQ(b[static_cast<std::size_t>(i)]->Overflowed(), want) << i;
    }
    const TRect r = bar->OverflowButtonRect();
    if (expected.empty()) {
      EXPECT_EQ(r.Right, r.Left);
    } else {
      EXPECT_EQ(r.Right, c.width);
      EXPECT_EQ(r.Right - r.Left, std::min(c.width, ToolBar::kOverflowButtonWidth));
      EXPECT_EQ(r.Bottom, 24);
    }
  }
  // An overflowed button still works through its own Click.
  f.SetWidth(76);
  int clicks = 0;
  b[2]->OnClick = [&](Component*) { ++clicks; };
  b[2]->Click();
  EXPECT_EQ(clicks, 1);
  // A button made wider pushes the next one out.
  f.SetWidth(144);
  EXPECT_TRUE(bar->OverflowButtons().empty());
  b[0]->SetWidth(80);
  bar->ArrangeButtons();
  EXPECT_EQ(bar->OverflowButtons(), (std::vector<ToolButton*>{b[2], b[3], b[4]}));
}

}  // namespace
}  // namespace platform
