#include "kernel/pocket/zigzag_cells_turned.h"

#include <gtest/gtest.h>

#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::ProfileOf;
using test::UShape;

// A U opening upward, turned half round about the centre of its box, opens
// downward: its cells cover the turned shape (the bar at the top in one
// cell, nothing in the notch below it), and the profile itself is left as
// it was.
TEST(ZigzagCellsTurned, CellsCoverTheTurnedProfile) {
  KernelProfile* p = ProfileOf({PolygonLoop(UShape())});
  ASSERT_NE(p, nullptr);
  KernelList* cells = ZigzagCellsTurned(p, 0, nullptr);
  ASSERT_NE(cells, nullptr);
  EXPECT_GE(ListCount(cells), 2);
  double area = 0;
  int holdingBar = 0, holdingNotch = 0;
  const Point2 bar{15, 25}, notch{15, 10};
  for (ListNode* n = ListFirst(cells); n; n = n->next) {
    auto* cell = static_cast<KernelLoop*>(n->data);
    area += LoopSignedArea(cell);
    EXPECT_GE(cell->box.xmin, -1e-9);
    EXPECT_LE(cell->box.xmax, 30 + 1e-9);
    EXPECT_GE(cell->box.ymin, -1e-9);
    EXPECT_LE(cell->box.ymax, 30 + 1e-9);
    holdingBar += PointInLoop(cell, &bar) == 0;
    holdingNotch += PointInLoop(cell, &notch) == 0;
  }
  EXPECT_NEAR(area, 30 * 30 - 10 * 20, 1e-6);
  EXPECT_EQ(holdingBar, 1);
  EXPECT_EQ(holdingNotch, 0);
  // The given profile keeps its place: the notch is still at the top.
  const auto* outer = static_cast<const KernelLoop*>(ListFirstData(p->loops));
  const Point2 givenNotch{15, 25};
  EXPECT_EQ(PointInLoop(outer, &givenNotch), 1);
  ListDestroyWith(cells, FreeLoopData);
  FreeProfile(p);
  EXPECT_EQ(ZigzagCellsTurned(nullptr, 0, nullptr), nullptr);
}

}  // namespace
}  // namespace kernel
