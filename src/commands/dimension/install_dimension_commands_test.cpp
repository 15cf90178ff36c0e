#include "commands/dimension/install_dimension_commands.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "commands/dimension/circle_dim_commands.h"
#include "commands/dimension/linear_dim_commands.h"

namespace qz {
namespace {

TEST(InstallDimensionCommandsTest, EveryNumberGetsItsStateFunction) {
  InstallDimensionCommands();
  const struct {
    int number;
    StateFunction fn;
  } expected[] = {
      {4000, &DimHorizonCommand},       {4010, &DimVerticalCommand},
      {4020, &DimDistanceCommand},      {4030, &DimChamferCommand},
      {4040, &DimDiameterCommand},      {4050, &DimDiameterCommand},
      {4060, &DimRadiusCommand},        {4080, &DimRadiusCommand},
      {4070, &ShortenRadiusLeaderCommand}, {4090, &DimRadiusLeaderCommand},
  };
  for (const auto& e : expected) EXPECT_EQ(StateFunctionOf(e.number), e.fn) << e.number;
}

}  // namespace
}  // namespace qz
