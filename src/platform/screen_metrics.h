#pragma once
// The screen's device metrics: its size in pixels and in millimetres and its
// logical resolution. The widgetset answers from the primary screen; without
// one (headless runs, tests) the screen of Screen::Width() x Height() pixels
// at 96 logical dots per inch answers, its millimetres those of 96 dpi.
#include <functional>

namespace platform {

struct ScreenMetrics {
  int width_px = 0;   // device pixels across
  int height_px = 0;  // device pixels down
  double width_mm = 0;
  double height_mm = 0;
  int logical_dpi_x = 96;
  int logical_dpi_y = 96;
};

/// The metrics now (asked each time: the screen may change).
ScreenMetrics GetScreenMetrics();

/// Installs the widgetset's answer; an empty function goes back to the
/// headless one.
void SetScreenMetricsSource(std::function<ScreenMetrics()> source);

}  // namespace platform
