#pragma once
// DimensionCommandState: the dimension commands' values between their steps. They
// belong to the program run, like the running command and its step
// (MainState()). Each command file names its values through references into
// DimensionState(); tests start from ResetDimensionState().

#include "document/element_records.h"

namespace qz {

struct DimensionCommandState {
  /// angle_dim_commands.cpp
  struct AngleDim {
    tgDPoint g_center{};
  } angleDim;
  /// linear_dim_commands.cpp
  struct LinearDim {
    bool g_shift1 = false;
    bool g_shift2 = false;
  } linearDim;
  /// ordinate_dim_commands.cpp
  struct OrdinateDim {
    tgDPoint g_origin{};
    tgDPoint g_point{};
    tgDPoint g_start{};
    double g_direction = 0.0;
    bool g_vertical_base = false;
    double g_base = 0.0;
  } ordinateDim;
};

/// The one DimensionCommandState of the program run.
DimensionCommandState& DimensionState();
/// Every value back to its start (a new program run).
void ResetDimensionState();

}  // namespace qz
