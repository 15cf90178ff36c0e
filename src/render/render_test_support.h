#pragma once
// Shared fixture of the renderer tests: a headless drawing window whose
// renderer draws on a recording canvas of 1000 x 800 pixels, zoom 0.28 (one
// pixel per millimetre), the drawing origin at the window centre.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "platform/recording_canvas.h"
#include "render/render_state.h"
#include "render/view_transform.h"

namespace qz::testing {

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : canvas(1000, 800), renderer(window, canvas) {
    SetClientArea(window, 1000, 800, false);
    window.Scale = 0.28;
    window.ViewOffset = {0, 0};
    window.Grid = 10;
    MainScreenSwitches() = ScreenSwitches{};
    canvas.Clear();
  }
  // The switches are program-wide: a test that turns one on leaves none on.
  ~RenderTest() override { MainScreenSwitches() = ScreenSwitches{}; }

  /// The calls listed since the last Clear(), and forget them.
  std::vector<std::string> Take() {
    std::vector<std::string> calls = canvas.Calls();
    canvas.Clear();
    return calls;
  }
  /// Only the listed calls that start with `prefix`.
  static std::vector<std::string> Only(const std::vector<std::string>& calls,
                                       const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    return static_cast<int>(Only(calls, prefix).size());
  }

  TMDIChild window;
  platform::RecordingCanvas canvas;
  ScreenRenderer renderer;
};

}  // namespace qz::testing
