#include "commands/edit/delete_window_hits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/edit/select_test_fixture.h"
#include "render/display_list.h"

namespace qz::testing {
namespace {

using WindowHits = SelectTest;

struct HitCase {
  const char* name;
  std::function<int()> make;  // adds the element, returns its index
  double l, b, r, t;
  bool trap;    // expected for the trap variant
  bool remove;  // expected for the delete variant
};

TEST_F(WindowHits, ElementsByKind) {
  const std::vector<HitCase> cases = {
      // A window wholly inside a big circle touches no sample of it.
      {"window inside a circle", [this] { return Circle(0, 0, 100); }, -5, -5, 5, 5,
       false, false},
      {"window over a circle's rim", [this] { return Circle(0, 0, 100); }, 95, -5,
       105, 5, true, true},
      {"line through, ends outside", [this] { return Line(-50, 0, 50, 0); }, -5, -5,
       5, 5, true, true},
      {"line beside", [this] { return Line(-50, 10, 50, 10); }, -5, -5, 5, 5, false,
       false},
      {"point on the border",
       [this] { return Place(doc().AddPoint(1, 5, 0, 1), 0); }, -5, -5, 5, 5, true,
       true},
      {"text by its anchor only", [this] { return Text(-10, 0); }, -5, -5, 5, 5,
       false, false},
      // The arc covers the first quadrant; the window sits on its missing part.
      {"arc outside its range",
       [this] { return Place(doc().AddArc(1, 0, 1, 0, 0, 10, 0, 1.5, 1), 0); },
       -11, -2, -9, 2, false, false},
      {"arc inside its range",
       [this] { return Place(doc().AddArc(1, 0, 1, 0, 0, 10, 0, 1.5, 1), 0); }, 9,
       -1, 11, 3, true, true},
      {"image by a corner",
       [this] { return Place(doc().AddImage(0, 0, 20, 10, 96, 20, 10, "a.bmp", 1), 0); },
       15, 5, 25, 15, true, false},
      {"curve by a control point",
       [this] {
         const tgDPoint pts[3] = {{-20, 0}, {0, 20}, {20, 0}};
         return Place(doc().AddCurve(1, 0, 1, pts, 3, 0, 1), 0);
       },
       -1, 19, 1, 21, true, true},
      {"curve between its control points",
       [this] {
         const tgDPoint pts[3] = {{-20, 0}, {0, 20}, {20, 0}};
         return Place(doc().AddCurve(1, 0, 1, pts, 3, 0, 1), 0);
       },
       9, 9, 11, 11, false, false},
      {"hatching by a segment",
       [this] {
         return Place(doc().AddHatch(1, 0, 1, tgP2Array{{0, 0, 10, 10}, {20, 0, 30, 10}}, 1),
                        0);
       },
       24, 4, 26, 6, true, true},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int i = c.make();
    EXPECT_EQ(ElementInWindow(doc(), i, c.l, c.b, c.r, c.t, WindowTestVariant::Trap), c.trap);
    EXPECT_EQ(ElementInWindow(doc(), i, c.l, c.b, c.r, c.t, WindowTestVariant::Delete), c.remove);
  }
}

TEST_F(WindowHits, MultiLineTextByTheCornersOfItsBox) {
  const int i = Place(doc().AddMultiText(1, 0, 0, 0, 2, "ABCDEFGHIJ", "", 0, 0, 1), 0);
  el(i).MultiText.LongestLine = 10;
  el(i).MultiText.LineCount = 3;
  doc().Pages[0].DimScale = 2;  // k = 4: the box runs from (0, -12) to (20, 0)
  // Inside the box, no corner caught.
  EXPECT_FALSE(ElementInWindow(doc(), i, 5, -8, 15, -2, WindowTestVariant::Trap));
  // Around the lower right corner only.
  EXPECT_TRUE(ElementInWindow(doc(), i, 19, -13, 21, -11, WindowTestVariant::Trap));
  EXPECT_FALSE(ElementInWindow(doc(), i, 21, -13, 23, -11, WindowTestVariant::Trap));
}

TEST_F(WindowHits, DisplayListTakesLinesArcsAndTextsButNotTriangles) {
  ClearDrawBuf(doc());
  AddDrawBuf(doc(), DB_FILLED_TRIANGLE, {0, 0, 1, 0, 0, 1, 0, 0});
  EXPECT_FALSE(ElementTouchesWindow(doc(), -1, -1, 2, 2));
  AddDrawBuf(doc(), DB_ARC, {0, 0, 10, 0, 0.5, 0, 0, 0});
  EXPECT_FALSE(ElementTouchesWindow(doc(), -11, -1, -9, 1));
  EXPECT_TRUE(ElementTouchesWindow(doc(), 9, -1, 11, 1));  // the start angle is a sample
  ClearDrawBuf(doc());
  AddDrawBuf(doc(), DB_TEXT, {3, 3, 0, 2, 0, 0, 0, 0}, "A");
  EXPECT_TRUE(ElementTouchesWindow(doc(), 3, 3, 4, 4));
}

TEST_F(WindowHits, GeometricToleranceOnlyByItsPrimitives) {
  const int i = Place(doc().AddGeometricTolerance(1, 1, {0, 0, 10, 10, 20, 10}, "0.1", 1, 0, 1), 0);
  ASSERT_TRUE(ElementInWindow(doc(), i, -1, -1, 1, 1, WindowTestVariant::Trap));
  const int n = DrawBufCount(doc());
  ASSERT_GT(n, 0);
  // Far from everything it drew: not inside.
  EXPECT_FALSE(ElementInWindow(doc(), i, 500, 500, 600, 600, WindowTestVariant::Trap));
}

TEST_F(WindowHits, DamagedReferencesAreNeverInside) {
  const tgDPoint pts[2] = {{0, 0}, {1, 1}};
  const int curve = Place(doc().AddCurve(1, 0, 1, pts, 2, 0, 1), 0);
  el(curve).Curve.Block = 9999;
  const int hatch = Place(doc().AddHatch(1, 0, 1, tgP2Array{{0, 0, 1, 1}}, 1), 0);
  el(hatch).Hatch.Block = -4;
  const int arc = Place(doc().AddArc(1, 0, 1, 0, 0, 10, 0, 1, 1), 0);
  el(arc).Arc.EndAngle = 1e300;  // at most one turn of samples
  EXPECT_FALSE(ElementInWindow(doc(), curve, -5, -5, 5, 5, WindowTestVariant::Trap));
  EXPECT_FALSE(ElementInWindow(doc(), hatch, -5, -5, 5, 5, WindowTestVariant::Trap));
  EXPECT_TRUE(ElementInWindow(doc(), arc, -11, -1, -9, 1, WindowTestVariant::Trap));
  EXPECT_FALSE(ElementInWindow(doc(), arc, 50, 50, 60, 60, WindowTestVariant::Trap));
  EXPECT_FALSE(ElementInWindow(doc(), Count(), -5, -5, 5, 5, WindowTestVariant::Trap));
}

}  // namespace
}  // namespace qz::testing
