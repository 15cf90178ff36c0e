#pragma once
// DimensionCommandState: the dimension commands' values between their steps. They
// belong to the program run, like the running command and its step
// (MainState()). Each command file names its values through references into
// DimensionState(); tests start from ResetDimensionState().

#include <cstddef>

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
  /// auto_dimension.cpp
  struct AutoDim {
    tgDPoint gOrigin{};
    tgDPoint gCorner1{};
    tgDPoint gCorner2{};
    std::size_t gWidth = 0;
  } autoDim;
  /// measure_commands.cpp: one input of the distance command, its class and geometry
  struct MeasureInput {
    int Kind = 0;  // ElementKind, 0 for a snapped point
    tgDrawBase Element{};
    tgDPoint Pick{};
  };
  struct Measure {
    MeasureInput gFirst;
    MeasureInput gSecond;
    int gFirstIndex = -1;
    tgDPoint gCentroidPick{};
  } measure;
  /// dim_arrange_commands.cpp: the reference of the alignment command
  struct AlignReference {
    int Index = -1;
    int Kind = 0;
    tgDPoint A{}, B{};   // the reference line (linear, baseline and running)
    tgDPoint Centre{};   // angular
    double Value = 0;    // direction angle (linear) or radius (angular)
  };
  struct Arrange {
    AlignReference gReference;
  } arrange;
};

/// The one DimensionCommandState of the program run.
DimensionCommandState& DimensionState();
/// Every value back to its start (a new program run).
void ResetDimensionState();

}  // namespace qz
