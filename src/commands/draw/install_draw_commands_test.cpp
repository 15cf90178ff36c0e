#include "commands/draw/install_draw_commands.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "commands/draw/circle_tangent_commands.h"
#include "commands/draw/draw_test_fixture.h"
#include "commands/draw/line_angle_commands.h"

namespace qz {
namespace {

using testing::DrawTest;

class Installation : public DrawTest {};

TEST_F(Installation, EveryPointLineCircleAndArcNumberRunsARealStateFunction) {
  const int numbers[] = {0,    10,   20,   30,   40,   50,   60,   1010, 1020, 1030, 1040,
                         1050, 1060, 1070, 1080, 1090, 1100, 1110, 1120, 1170, 2000, 2010,
                         2020, 2030, 2040, 2050, 2110, 2120, 2130, 2140};
  for (int n : numbers) {
    ASSERT_NE(StateFunctionOf(n), nullptr) << n;
    EXPECT_NE(StateFunctionOf(n), &NoStateFunction) << n;
  }
  // The table names 1080 TangentLineCommand: the tangent line answers to it.
  EXPECT_EQ(StateFunctionOf(1080), &TangentLineCommand);
  EXPECT_EQ(StateFunctionOf(2020), &TangentCircle3Command);
  // Numbers of other families are left to their own installers.
  EXPECT_EQ(StateFunctionOf(4000), &NoStateFunction);
}

TEST_F(Installation, TheLineButtonRunsTheTwoPointLineNotTheProtocolTestLine) {
  Press("LineButton");
  EXPECT_EQ(MainForm->CurrentCommand, 1000);
  EXPECT_EQ(Prompt(), "始点を入力して下さい");
  Click(0, 0);
  Click(1, 2);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(el(0).Line.Y2, 2);
}

}  // namespace
}  // namespace qz
