#include "shell/window/command_actions.h"

#include <gtest/gtest.h>

#include "commands/command_test_fixture.h"
#include "platform/page_control.h"
#include "platform/text_cp932.h"
#include "platform/timer.h"

namespace qz::testing {
namespace {

struct Start {
  int command, step, event;
};
std::vector<Start> g_starts;
void RecordStart(TMDIChild&, int event) {
  g_starts.push_back({MainForm->CurrentCommand, MainForm->CurrentStep, event});
}

class Actions : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    g_starts.clear();
  }
  void TearDown() override {
    SetStateFunction(3000, nullptr);
    SetStateFunction(2000, nullptr);
    CommandTest::TearDown();
  }
};

TEST_F(Actions, BoxZoomDuringTheLineCommandGivesItBackAsItWas) {
  Press("LineButton");
  Type("0,0");
  ASSERT_EQ(MainForm->CurrentStep, 1);
  doc().Cursor = 7;
  const std::uint32_t mask = doc().PickMask, flags = doc().InputFlags;

  Press("BoxZoomButton");
  EXPECT_EQ(MainForm->CurrentCommand, -1);
  EXPECT_EQ(MainForm->CurrentStep, 0);
  EXPECT_TRUE(Button("BoxZoomButton").Down());
  EXPECT_FALSE(Button("LineButton").Down());
  EXPECT_EQ(doc().RubberMode, 0);
  EXPECT_EQ(MainForm->PressedButtonName, "LineButton");

  RestoreCommand();  // the zoom command finishes
  EXPECT_EQ(MainForm->CurrentCommand, 1000);
  EXPECT_EQ(MainForm->CurrentStep, 1);
  EXPECT_EQ(Panel(1), "second point");
  EXPECT_EQ(doc().PickMask, mask);
  EXPECT_EQ(doc().InputFlags, flags);
  EXPECT_EQ(doc().RubberMode, 2);
  EXPECT_EQ(doc().Cursor, 7);
  EXPECT_TRUE(Button("LineButton").Down());
  EXPECT_FALSE(Button("BoxZoomButton").Down());
  // The interrupted command goes on where it was.
  Type("10,0");
  EXPECT_EQ(doc().LiveElementCount(), 1);
}

TEST_F(Actions, AnyTemporaryButtonCancelsARunningTemporaryCommand) {
  Press("LineButton");
  Type("0,0");
  Press("BoxZoomButton");
  Press("ClipCutButton");
  EXPECT_EQ(MainForm->CurrentCommand, 1000);
  EXPECT_EQ(MainForm->CurrentStep, 1);
  EXPECT_FALSE(Button("ClipCutButton").Down());
  EXPECT_FALSE(Button("BoxZoomButton").Down());
}

TEST_F(Actions, DrawingCommandDuringATemporaryOneStartsFreshAndForgetsTheSaved) {
  SetStateFunction(2000, &RecordStart);
  Press("LineButton");
  Type("0,0");
  Press("BoxZoomButton");
  Press("CircleButton");
  ASSERT_EQ(g_starts.size(), 1u);
  EXPECT_EQ(g_starts[0].command, 2000);
  EXPECT_EQ(g_starts[0].step, 0);
  EXPECT_EQ(g_starts[0].event, CE_START);
  EXPECT_FALSE(Button("BoxZoomButton").Down());
  EXPECT_FALSE(Button("LineButton").Down());
  EXPECT_EQ(MainForm->PressedButtonName, "CircleButton");
}

TEST_F(Actions, CommandButtonShowsItsHintAndDoesNothingWithoutAWindow) {
  Button("CircleButton").SetHint("circle (A)");
  Press("CircleButton");
  EXPECT_EQ(Panel(0), "circle (A)");
  EXPECT_EQ(MainForm->CurrentCommand, 2000);
  controls_->RemoveChild(&doc());
  Press("LineButton");
  EXPECT_EQ(MainForm->CurrentCommand, 2000);
  EXPECT_FALSE(Button("LineButton").Down());
}

TEST_F(Actions, QuickSymbolResumesAtStepTwoOnceThenTheButtonStartsAtZero) {
  SetStateFunction(3000, &RecordStart);
  platform::ToolButton quick(nullptr);
  quick.SetHint("BOLT.QS7");
  QuickSymbolButtonClick(&quick);
  Press("SymbolButton");
  ASSERT_EQ(g_starts.size(), 2u);
  EXPECT_EQ(g_starts[0].step, 2);
  EXPECT_EQ(g_starts[0].event, CE_RESTART);
  EXPECT_EQ(controls_->CurrentSymbolName, "BOLT.QS7");
  EXPECT_EQ(g_starts[1].step, 0);
  EXPECT_EQ(g_starts[1].event, CE_START);
}

TEST_F(Actions, RepeatAndGridCaptionsAreTrimmed) {
  SetRepeatValue(true, 2.50000);
  EXPECT_EQ(Button("RepeatButton").Caption(), "2.5");
  EXPECT_TRUE(Button("RepeatButton").Enabled());
  EXPECT_EQ(MainForm->RepeatValue, 2.5);
  SetRepeatValue(true, 1.0 / 3);
  EXPECT_EQ(Button("RepeatButton").Caption(), "0.33333");
  SetRepeatValue(false, 0);
  EXPECT_EQ(Button("RepeatButton").Caption(), "");
  EXPECT_FALSE(Button("RepeatButton").Enabled());
  SetGridCaption(10);
  EXPECT_EQ(Button("GridButton").Caption(), "10");
  SetGridCaption(0.0125);
  EXPECT_EQ(Button("GridButton").Caption(), "0.013");
}

TEST_F(Actions, FalseScaleAsksForAFactorInRange) {
  MainForm->MessageTable.push_back({0x142300, "F"});
  struct Case {
    const char* answer;
    bool on;
    const char* caption;
    int image;
    int beeps;
  };
  for (const Case c : {Case{"1", false, "1.0", 31, 0}, Case{"0.5", true, "0.5", 32, 0},
                       Case{"abc", false, "1.0", 31, 1}, Case{"200", false, "1.0", 31, 1}}) {
    MainForm->DimValueScale = 1.0;
    Button("DimOutScaleButton").SetCaption("1.0");
    Button("DimOutScaleButton").SetImageIndex(31);
    responder().QueueDialogText(c.answer);
    const int beeps = responder().beeps;
    Press("DimOutScaleButton");
    EXPECT_EQ(MainForm->DimValueScale != 1.0, c.on) << c.answer;
    EXPECT_EQ(Button("DimOutScaleButton").Caption(), c.caption) << c.answer;
    EXPECT_EQ(Button("DimOutScaleButton").ImageIndex(), c.image) << c.answer;
    EXPECT_EQ(responder().beeps - beeps, c.beeps) << c.answer;
  }
  responder().QueueDialogText("0.50");
  Press("DimOutScaleButton");
  EXPECT_EQ(Button("DimOutScaleButton").Caption(), "0.5");
  EXPECT_EQ(Button("DimOutScaleButton").Hint(), "F=0.5");
  EXPECT_TRUE(Button("DimOutScaleButton").Down());
  const std::size_t asked = responder().input_queries.size();
  Press("DimOutScaleButton");  // off without asking
  EXPECT_EQ(responder().input_queries.size(), asked);
  EXPECT_EQ(MainForm->DimValueScale, 1.0);
  EXPECT_FALSE(Button("DimOutScaleButton").Down());
}

TEST_F(Actions, AttributeButtonsAndOptionMenusSetTheirValues) {
  Press("DashDot3Button");
  Press("Dot2Button");
  Press("Pen12Button");
  EXPECT_EQ(MainForm->ChosenLineType, 5);
  EXPECT_EQ(MainForm->ChosenWidth, 2);
  EXPECT_EQ(MainForm->ChosenColor, 12);
  EXPECT_FALSE(Button("SolidButton").Down());
  EXPECT_FALSE(Button("AutoPenButton").Down());
  controls_->Item("Arrow8Item")->Click();
  EXPECT_EQ(Button("ArrowButton").Tag(), 8);
  EXPECT_EQ(Button("ArrowButton").ImageIndex(), 8);
  controls_->Item("MenuItem4")->Click();
  EXPECT_EQ(Button("DimRoundButton").Tag(), 3);
  EXPECT_EQ(Button("DimRoundButton").ImageIndex(), 28);
}

TEST_F(Actions, DisplayTogglesChangeImagesAndRepaint) {
  struct Case {
    const char* name;
    int imageDown;
    std::vector<int> repaintsDown, repaintsUp;
  };
  const Case cases[] = {
      {"DimShowButton", 1, {0}, {0}},      {"TextShowButton", 3, {0}, {0}},
      {"CrossCursorButton", -1, {}, {0}},  {"BackPageColorCheck", -1, {1}, {1}},
      {"TextSlantButton", 8, {}, {}},      {"CopySwitchButton", 14, {}, {}},
  };
  for (const Case& c : cases) {
    repaints.clear();
    Press(c.name);
    EXPECT_TRUE(Button(c.name).Down()) << c.name;
    if (c.imageDown >= 0) {
      EXPECT_EQ(Button(c.name).ImageIndex(), c.imageDown) << c.name;
    }
    EXPECT_EQ(repaints, c.repaintsDown) << c.name;
    repaints.clear();
    Press(c.name);
    EXPECT_EQ(repaints, c.repaintsUp) << c.name;
  }
  controls_->RemoveChild(&doc());
  const int beeps = responder().beeps;
  Press("DimShowButton");
  Press("TextSlantButton");
  EXPECT_EQ(responder().beeps, beeps + 1);
}

TEST_F(Actions, DropDownButtonsShowTheChosenVariantAndStayPressed) {
  controls_->Item("DimRuisinVItem")->Click();
  EXPECT_EQ(MainForm->CurrentCommand, 4130);
  EXPECT_EQ(Button("DimRuisinButton").Hint(), platform::Jp("累進縦"));
  Button("DimRuisinButton").SetDown(false);
  Press("DimRuisinButton");
  EXPECT_TRUE(controls_->RuisinTimer->Enabled());
  Button("DimRuisinButton").SetDown(false);  // the drop-down handling releases it
  controls_->RuisinTimer->Fire();
  EXPECT_TRUE(Button("DimRuisinButton").Down());
  EXPECT_FALSE(controls_->RuisinTimer->Enabled());
}

TEST_F(Actions, HoverSwitchesTabsOnlyWhenTheSettingAllowsIt) {
  platform::Component* panel = controls_->CommandPanel;
  CommandPanelMouseMove(panel, 4);
  EXPECT_EQ(controls_->CommandPanel->ActivePageIndex(), 0);
  config_->CommandTabClickCheck = false;
  CommandPanelMouseMove(panel, 4);
  EXPECT_EQ(controls_->CommandPanel->ActivePageIndex(), 4);
  // MILL mode hides the script and CUT tabs: the tab after 解析 is the
  // MILL tab, whatever its page's index.
  int mode = 2;
  Seams().CamMode = [&mode] { return mode; };
  platform::PageControl& tabs = *controls_->CommandPanel;
  for (int i = 0; i < tabs.PageCount(); ++i)
    if (tabs.Pages(i)->Name() == "ScriptTab" || tabs.Pages(i)->Name() == "CutMainTab") tabs.Pages(i)->SetTabVisible(false);
  CommandPanelMouseMove(panel, 10);
  ASSERT_NE(tabs.ActivePage(), nullptr);
  EXPECT_EQ(tabs.ActivePage()->Name(), "MillMainTab");
  CommandPanelMouseMove(panel, 9);
  EXPECT_EQ(tabs.ActivePage()->Name(), "CaeTab");
  CommandPanelMouseMove(panel, 11);  // no such tab
  EXPECT_EQ(tabs.ActivePage()->Name(), "CaeTab");
  CommandPanelMouseMove(panel, 10);
  Seams().ScriptRunning = [] { return true; };
  const int beeps = responder().beeps;
  CommandPanelMouseMove(panel, 2);
  EXPECT_EQ(tabs.ActivePage()->Name(), "MillMainTab");
  EXPECT_EQ(responder().beeps, beeps + 1);
}

}  // namespace
}  // namespace qz::testing

namespace qz::testing {
namespace {

// The commands read the buttons through MainToolSwitches(): every way a
// button changes must reach it, and the controls' end must clear it.
TEST_F(Actions, ButtonStatesReachTheMirrorTheCommandsRead) {
  Button("OnPointButton").SetDown(true);
  EXPECT_TRUE(MainToolSwitches().OnPoint);
  Button("OnPointButton").SetDown(false);
  EXPECT_FALSE(MainToolSwitches().OnPoint);

  Button("CopySwitchButton").Click();
  EXPECT_EQ(MainToolSwitches().CopySwitch, Button("CopySwitchButton").Down());

  Button("DimRuisinButton").SetImageIndex(15);
  EXPECT_EQ(MainToolSwitches().DimRunningVariant, 15);

  Button("BackLayerColorCheck").SetDown(true);
  Button("DimShowButton").SetDown(true);
  controls_.reset();
  EXPECT_FALSE(MainToolSwitches().BackLayerColour);
  EXPECT_FALSE(MainToolSwitches().DimHidden);
  EXPECT_EQ(MainToolSwitches().DimRunningVariant, 0);
}

}  // namespace
}  // namespace qz::testing
