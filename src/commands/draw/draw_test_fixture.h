#pragma once
// The command fixture with the drawing commands installed, their language
// texts loaded, and a renderer on a recording canvas, so a test can drive a
// command by events in model coordinates and look at what it drew.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_test_fixture.h"
#include "commands/draw/circle_commands.h"
#include "commands/draw/install_draw_commands.h"
#include "platform/recording_canvas.h"
#include "platform/text_cp932.h"
#include "render/render_state.h"
#include "support/language_texts.h"

namespace qz::testing {

class DrawTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallDrawCommands();
    LoadLanguageTexts(MainForm->MessageTable, "draw");
    renderer_ = std::make_unique<ScreenRenderer>(doc(), canvas);
    // Record redraws as well as drawing them.
    auto drawn = doc().Hooks.RedrawElement;
    doc().Hooks.RedrawElement = [this, drawn](TMDIChild& w, int index, int colour, int hl) {
      redraws.push_back({index, colour});
      if (drawn) drawn(w, index, colour, hl);
    };
    MainForm->ChosenLineType = 2;
    MainForm->ChosenWidth = 2;
    MainForm->ChosenColor = 5;
    LastRadius = 5.0;
    canvas.Clear();
  }

  void TearDown() override {
    renderer_.reset();
    CommandTest::TearDown();
  }


  /// True when every segment drawn in XOR mode since the last Clear() was
  /// drawn an even number of times (each preview shape drawn was erased).
  bool PreviewsBalanced() const {
    std::map<std::string, int> segments;
    bool xorPen = false;
    std::string at;
    for (const std::string& c : canvas.Calls()) {
      if (c.rfind("pen ", 0) == 0) {
        if (c.find("XOR") != std::string::npos) xorPen = true;
        if (c.find("copy") != std::string::npos) xorPen = false;
      } else if (c.rfind("MoveTo ", 0) == 0) {
        at = c.substr(7);
      } else if (c.rfind("LineTo ", 0) == 0) {
        const std::string to = c.substr(7);
        if (xorPen) ++segments[at + "-" + to];
        at = to;
      } else if (xorPen) {
        ++segments[c];
      }
    }
    for (const auto& [s, n] : segments)
      if (n % 2 != 0) return false;
    return true;
  }
  /// Number of XOR drawing calls since the last Clear().
  int XorCalls() const {
    int n = 0;
    bool xorPen = false;
    for (const std::string& c : canvas.Calls()) {
      if (c.rfind("pen ", 0) == 0) {
        if (c.find("XOR") != std::string::npos) xorPen = true;
        if (c.find("copy") != std::string::npos) xorPen = false;
      } else if (xorPen && c.rfind("LineTo", 0) == 0) {
        ++n;
      }
    }
    return n;
  }

  platform::RecordingCanvas canvas{800, 600};

 private:
  std::unique_ptr<ScreenRenderer> renderer_;
};

}  // namespace qz::testing
