// A selection of lines, arcs, circles, texts and curves trapped by the
// window, moved, and the move undone and redone: a handful of elements,
// and more than are shown element by element (one page repaint instead).
// Both sizes must leave the same records, trap marks included.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "commands/edit/install_selection_commands.h"
#include "commands/edit/transform_test_fixture.h"
#include "document/bulk_redraw.h"
#include "document/element_records.h"

namespace qz::testing {
namespace {

class LargeSelection : public TransformTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    InstallSelectionCommands();
    LoadLanguageTexts(MainForm->MessageTable, "edit-select");
  }

  // Kinds in turn, spread over 400 x 300.
  void Fill(int count) {
    for (int k = 0; k < count; ++k) {
      const double x = (k * 37) % 400, y = (k * 53) % 300;
      switch (k % 5) {
        case 0: AddLine(x, y, x + 3, y + 1); break;
        case 1: doc().AddArc(2, 0, 1, x, y, 4, 0.5, 2.0, 1); break;
        case 2: AddCircle(x, y, 2); break;
        case 3: AddText(x, y, 0.3, "AB"); break;
        default: AddCurve({{x, y}, {x + 1, y + 2}, {x + 3, y}}); break;
      }
    }
  }
  // The records as stored, but for the renderer's shown flag (byte 26) and
  // the commands' working mark (byte 27), which neither undo nor the file
  // keep meaningfully.
  std::vector<std::array<std::uint8_t, kElementImageSize>> Records() {
    std::vector<std::array<std::uint8_t, kElementImageSize>> s;
    for (int i = 0; i < doc().ElementCount; ++i) {
      s.push_back(ElementImage(el(i)));
      s.back()[26] = s.back()[27] = 0;
    }
    return s;
  }
  // Where each element is: its first point, and a curve's first block point.
  std::vector<std::pair<double, double>> Places() {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < doc().ElementCount; ++i) {
      const tgDrawBase& e = el(i);
      if (e.Kind == EK_CURVE) {
        const tgDPoint& q = doc().CurveBlocks[static_cast<std::size_t>(e.Curve.Block)].p[0];
        p.emplace_back(q.x, q.y);
      } else {
        p.emplace_back(e.D[0], e.D[1]);
      }
    }
    return p;
  }
};

TEST_P(LargeSelection, TrapMoveUndoRedoKeepEveryRecordAndTheSelection) {
  const int count = GetParam();
  Fill(count);
  const auto placed = Places();

  Start(7000);
  Click(-100, -100);
  Click(600, 500);
  for (int i = 0; i < count; ++i) ASSERT_EQ(el(i).Trapped, 1) << i;
  const auto trapped = Records();

  redraws.clear();
  Start(7100);
  Pair(10, 5);
  const auto moved = Places();
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(moved[static_cast<std::size_t>(i)].first, placed[static_cast<std::size_t>(i)].first + 10) << i;
    ASSERT_EQ(moved[static_cast<std::size_t>(i)].second, placed[static_cast<std::size_t>(i)].second + 5) << i;
  }
  const bool oneRepaint = static_cast<std::size_t>(count) > kRedrawEachUpTo;
  // Small moves erase and draw each element; large ones draw none alone.
  EXPECT_EQ(redraws.size(), oneRepaint ? 0u : 2u * static_cast<std::size_t>(count));
  EXPECT_EQ(UndoSteps(), 1);
  const auto movedRecords = Records();

  // The selection stays as it was at each state.
  for (int round = 0; round < 2; ++round) {
    doc().UndoStep();
    ASSERT_EQ(Records(), trapped) << round;
    EXPECT_EQ(Places(), placed);
    doc().RedoStep();
    ASSERT_EQ(Records(), movedRecords) << round;
  }
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(doc().RedoStepNo, 0);

  // Undone, then a new move: the redo list is emptied and the new move
  // starts from the restored records.
  doc().UndoStep();
  Start(7100);
  Pair(-1, -2);
  EXPECT_EQ(doc().RedoStepNo, 0);
  EXPECT_EQ(Places()[0].first, placed[0].first - 1);
  doc().UndoStep();
  EXPECT_EQ(Records(), trapped);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeSelection, ::testing::Values(7, 9001));

}  // namespace
}  // namespace qz::testing
