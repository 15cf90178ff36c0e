#pragma once
// The drawing-command fixture with the move, rotate, mirror and copy
// commands installed and their texts loaded, plus helpers to trap
// elements and to set the copy switch.
#include <gtest/gtest.h>

#include <string>

#include "commands/draw/draw_test_fixture.h"
#include "commands/edit/install_transform_commands.h"
#include "commands/edit/transform_commands.h"
#include "platform/tool_bar.h"
#include "support/language_texts.h"

namespace qz::testing {

// Tolerance of the transform tests' coordinates.
inline constexpr double kEps = 1e-9;

class TransformTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    InstallTransformCommands();
    LoadLanguageTexts(MainForm->MessageTable, "edit-transform");
    RotationAngle = 0.0;
    SetCopySwitch(false);
    redraws.clear();
  }

  void SetCopySwitch(bool down) { Button("CopySwitchButton").SetDown(down); }
  void Trap(int index) { el(index).Trapped = 1; }
  /// A typed x,y pair.
  void Pair(double x, double y) { At(CE_VALUE, x, y); }
  int UndoEntries() const { return child_->UndoCount; }
  int UndoSteps() const { return child_->UndoStepNo; }
  /// The last message box text, in UTF-8 ("" when none).
  std::string LastMessage() {
    const auto m = Messages();
    return m.empty() ? std::string() : m.back();
  }
  /// Colour of the last redraw of `index`, -1 when none.
  int LastRedrawColour(int index) const {
    for (auto it = redraws.rbegin(); it != redraws.rend(); ++it)
      if (it->index == index) return it->colour;
    return -1;
  }
  int AddCurve(std::initializer_list<tgDPoint> pts) {
    std::vector<tgDPoint> v(pts);
    return child_->AddCurve(0, 0, 1, v.data(), static_cast<int>(v.size()), 0, 1);
  }
  int AddText(double x, double y, double angle, const char* text) {
    return child_->AddText(0, x, y, angle, 3.5, text, "", 0, 1);
  }
};

}  // namespace qz::testing
