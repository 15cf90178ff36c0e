// ResetProgramState() as the fixtures use it between two tests: what a user
// left behind in the running program (a hatch angle and pitch remembered,
// a distance measurement half done, a repair tolerance typed) and the
// machining and window values no command file keeps for itself any more are
// back at their start afterwards.
#include "shell/window/program_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cam/cam_job.h"
#include "cam/cam_state.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/mill_commands.h"
#include "commands/contour/contour_state.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/draw/hatch_command.h"
#include "commands/edit/adjust_command.h"
#include "commands/edit/edit_command_state.h"
#include "commands/edit/temporary_commands.h"
#include "platform/page_control.h"
#include "platform/text_cp932.h"
#include "shell/drawing/draw_window_fixture.h"
#include "shell/window/page_layer_panels.h"
#include "shell/window/shell_state.h"

namespace qz {
namespace {

using platform::Jp;

class ProgramStateReset : public testing_support::DrawWindowTest {
 protected:
  // The command's tab (the page that holds its button), then its button.
  void StartAnyCommand(const char* button) {
    platform::ToolButton& b = Button(button);
    platform::PageControl& tabs = *controls().CommandPanel;
    for (int i = 0; i < tabs.PageCount(); ++i) {
      platform::Control* c = &b;
      while (c && c != tabs.Pages(i)) c = c->Parent();
      if (c) tabs.ClickTab(i);
    }
    ASSERT_TRUE(b.Enabled()) << button;
    b.Click();
  }
};

TEST_F(ProgramStateReset, WhatAUserLeftInTheCommandsIsGoneAfterTheReset) {
  TMDIChild& doc = NewDrawing();
  // A grouped rectangle, hatched at 30 degrees, 7 apart.
  StartCommand(kLineTab, "LineBoxButton");
  Type("0,0");
  Type("60,40");
  StartCommand(kMoveTab, "TrapButton");
  ClickAt(-5, -5);
  ClickAt(65, 45);
  StartCommand(kMoveTab, "GroupAddButton");
  ClickAt(80, 60);
  StartCommand(kEditTab, "HatchButton");
  ClickAt(30, 0);
  Type("30");
  Type("7");
  ASSERT_EQ(doc.ElementCount, 5);
  ASSERT_EQ(Last(doc).Kind, EK_HATCH);
  ASSERT_EQ(HatchAngle(), 30.0);
  ASSERT_EQ(HatchPitch(), 7.0);
  // A distance measurement with its first element picked (a line is picked,
  // not snapped to, with automatic points off).
  if (Button("AutoPointButton").Down()) Button("AutoPointButton").Click();
  StartAnyCommand("DistancecalcButton");
  ClickAt(60, 20);
  const int first = DimensionState().measure.gFirstIndex;
  ASSERT_TRUE(first >= 0 && first < 4) << first << " " << Prompt();
  // The contour repair with a tolerance typed.
  StartAnyCommand("ContDoctorButton");
  Type("0.3");
  ASSERT_EQ(RepairTolerance, 0.3);

  ResetProgramState();

  EXPECT_EQ(HatchAngle(), 45.0);
  EXPECT_EQ(HatchPitch(), 10.0);
  EXPECT_EQ(DimensionState().measure.gFirstIndex, -1);
  EXPECT_EQ(RepairTolerance, 0.1);
  EXPECT_TRUE(WorkContour(doc).empty());
}

TEST_F(ProgramStateReset, MachiningAndWindowValuesComeBackToTheirStart) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<bool()> atStart;
  };
  const Case cases[] = {
      {"CamJob", [] { CamJob().CamMode = 2, CamJob().Stages.emplace_back(); },
       [] { return CamJob().CamMode == 0 && CamJob().Stages.empty(); }},
      {"MillCam", [] { MillCam().ToolDiameter = 6; }, [] { return MillCam().ToolDiameter == 0; }},
      {"CutCam", [] { CutCam().ToLeft = false, CutCam().Values[2] = "0.25"; },
       [] { return CutCam().ToLeft && CutCam().Values[2].empty(); }},
      {"MillPostImage", [] { MillPostImage().SetU8(100, MillPostImage().Image()[100] ^ 0xFF); },
       [] { return MillPostImage().Image() == MillPost().Image(); }},
      {"CutPostImage", [] { CutPostImage().SetU8(100, CutPostImage().Image()[100] ^ 0xFF); },
       [] { return CutPostImage().Image() == MakeDefaultCutPost().Image(); }},
      {"GridDragRow", [] { GridDragRow = 3; }, [] { return GridDragRow == -1; }},
      {"last DXF folder", [] { ShellRun().dxfExport.lastFolder = "/somewhere"; },
       [] { return ShellRun().dxfExport.lastFolder.empty(); }},
      {"adjust increment", [] { AdjustIncrement() = 2.5; }, [] { return AdjustIncrement() == 0.0; }},
      {"work offsets", [] { WorkOffsets()[1] = {1, 5.0, 6.0, 0.0}; }, [] { return WorkOffsets()[1].Set == 0; }},
  };
  for (const Case& c : cases) c.change();
  for (const Case& c : cases) EXPECT_FALSE(c.atStart()) << c.name << " did not change";
  ResetProgramState();
  for (const Case& c : cases) EXPECT_TRUE(c.atStart()) << c.name;
}

}  // namespace
}  // namespace qz
