#pragma once
// The selection fixture with corner and trim installed and their texts
// loaded, plus arc makers and a view of the undo entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/edit/install_trim_commands.h"
#include "commands/edit/select_test_fixture.h"
#include "document/geometry.h"
#include "support/language_texts.h"

namespace qz::testing {

class TrimTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    InstallTrimCommands();
    LoadLanguageTexts(MainForm->MessageTable, "edit-trim");
  }

  // Element makers, open to the scene builders of table rows.
 public:
  using SelectTest::Circle;
  using SelectTest::doc;
  using SelectTest::el;
  using SelectTest::LinearDim;
  using SelectTest::Line;
  using SelectTest::Text;

  /// An arc with angles in degrees, shown on layer 0.
  int Arc(double cx, double cy, double r, double startDeg, double endDeg, int colour = 1) {
    return Place(doc().AddArc(colour, 0, 1, cx, cy, r, DegToRad(startDeg), DegToRad(endDeg), 1), 0);
  }
  /// A ray from the centre through the circle at `deg` degrees (crosses once).
  int Ray(double cx, double cy, double r, double deg) {
    const double a = DegToRad(deg);
    return Line(cx, cy, cx + 2 * r * std::cos(a), cy + 2 * r * std::sin(a));
  }

 protected:
  /// Operations of the undo entries, oldest first.
  std::vector<int> UndoOps() const {
    std::vector<int> out;
    for (int i = 0; i < child_->UndoCount; ++i)
      out.push_back(child_->UndoList[static_cast<std::size_t>(i)].Op);
    return out;
  }
  /// Indices of the live elements.
  std::vector<int> Live() {
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i)
      if (!doc().IsDeleted(i)) out.push_back(i);
    return out;
  }
  static double Deg(double rad) { return rad * 180.0 / 3.141592653589793; }
};

}  // namespace qz::testing
