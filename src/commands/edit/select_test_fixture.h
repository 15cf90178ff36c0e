#pragma once
// The drawing-command fixture with the selection, delete and attribute
// commands installed and their language texts loaded, plus a few element
// makers the tests of this family share.
#include <gtest/gtest.h>

#include <string>

#include "commands/command_protocol.h"
#include "commands/draw/draw_test_fixture.h"
#include "commands/edit/install_selection_commands.h"
#include "platform/events.h"
#include "support/language_texts.h"

namespace qz::testing {

class SelectTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    InstallSelectionCommands();
    LoadLanguageTexts(MainForm->MessageTable, "edit-select");
    MainForm->TitleText = "QZCAD8";
  }

  /// A line with colour, line type and width, shown and on layer `layer`.
  int Line(double x1, double y1, double x2, double y2, int colour = 1, int lineType = 0,
           int width = 1, int layer = 0) {
    const int i = doc().AddLine(colour, lineType, width, x1, y1, x2, y2, 1);
    return Place(i, layer);
  }
  int Circle(double cx, double cy, double r, int colour = 1, int layer = 0) {
    return Place(doc().AddCircle(colour, 0, 1, cx, cy, r, 1), layer);
  }
  int Text(double x, double y, int colour = 1) {
    return Place(doc().AddText(colour, x, y, 0, 3.5, "ABC", "", 0, 1), 0);
  }
  int LinearDim(double x1, double y1, double x2, double y2, int colour = 1) {
    DimGeometry g;
    g.Values[0] = (x1 + x2) / 2;
    g.Values[1] = y1 + 10;
    g.Values[2] = x1;
    g.Values[3] = y1;
    g.Values[4] = x2;
    g.Values[5] = y2;
    g.Values[6] = 1.5707963267948966;
    return Place(doc().AddLinearDim(colour, 1, g, "10", "", "", 1), 0);
  }
  /// Puts element `i` on `layer` of the current page (adding layers as
  /// needed) and marks it drawn at the last repaint.
  int Place(int i, int layer) {
    EXPECT_GE(i, 0);
    if (i < 0) return i;
    while (doc().LayerCount() <= layer) doc().AddLayer("");
    el(i).Layer = static_cast<std::int16_t>(layer);
    el(i).Page = static_cast<std::int16_t>(doc().CurrentPage);
    el(i).Shown = 1;
    return i;
  }

  /// The two corners of a window command; Ctrl held at the second when asked.
  void Window(double x1, double y1, double x2, double y2, bool ctrl = false) {
    Click(x1, y1);
    const EventKeyScope keys(ctrl ? static_cast<std::uint32_t>(platform::ssCtrl) : 0u);
    Click(x2, y2);
  }
  void Yes() { CommandStep(doc(), CE_YES); }
  void No() { CommandStep(doc(), CE_NO); }

  int Undos() const { return child_->UndoStepNo; }
  int Traps() {
    int n = 0;
    for (int i = 0; i < Count(); ++i) n += el(i).Trapped != 0;
    return n;
  }
  /// Colours element `i` was redrawn in, in order.
  std::vector<int> RedrawsOf(int i) const {
    std::vector<int> out;
    for (const Redraw& r : redraws)
      if (r.index == i) out.push_back(r.colour);
    return out;
  }
};

}  // namespace qz::testing
