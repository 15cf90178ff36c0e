#include "commands/edit/install_transform_commands.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "commands/edit/copy_commands.h"
#include "commands/edit/copy_contour_command.h"
#include "commands/edit/mirror_command.h"
#include "commands/edit/transform_commands.h"

namespace qz {
namespace {

TEST(InstallTransformCommands, EveryCommandNumberGetsItsStateFunction) {
  InstallTransformCommands();
  const struct {
    int number;
    StateFunction fn;
  } expected[] = {{7100, &MoveCommand},        {7110, &BaseMoveCommand},
                  {7120, &RotateCommand},      {7130, &MirrorCommand},
                  {7190, &SingleCopyCommand},  {7200, &ContourCopyCommand},
                  {7210, &BoxCopyCommand},     {7220, &GridCopyCommand}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.number);
    EXPECT_EQ(StateFunctionOf(e.number), e.fn);
  }
}

}  // namespace
}  // namespace qz
