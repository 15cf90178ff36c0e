#include "commands/picking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "commands/command_test_fixture.h"
#include "document/geometry.h"
#include "platform/keys.h"
#include "render/screen_primitives.h"

namespace qz::testing {
namespace {

class Picking : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    Button("AutoPointButton").SetDown(false);
  }
  void PickMode(std::uint32_t mask, std::uint32_t flags = 0) {
    doc().PickMask = mask;
    doc().InputFlags = flags;
  }
};

TEST_F(Picking, ToleranceIsTenPixelsAtTheViewScale) {
  struct Case {
    double scale, pick, intersect;
  };
  for (const Case c : {Case{2, 1.4, 2.24}, Case{0.5, 5.6, 8.96}, Case{1, 2.8, 4.48}}) {
    doc().Scale = c.scale;
    EXPECT_DOUBLE_EQ(PickTolerance(doc()), c.pick) << c.scale;
    EXPECT_DOUBLE_EQ(IntersectTolerance(doc()), c.intersect) << c.scale;
  }
}

TEST_F(Picking, EqualDistancesKeepIndexOrderAndInsGivesTheOther) {
  const int below = AddLine(0, -1, 10, -1);
  const int above = AddLine(0, 1, 10, 1);
  PickMode(PM_LINE);
  FindNearestElement(doc(), 5, 0);
  EXPECT_EQ(doc().PickCandidateCount, 2);
  EXPECT_EQ(doc().PickState, below);
  EXPECT_EQ(doc().Cursor, CUR_NEXT);
  ASSERT_FALSE(redraws.empty());
  EXPECT_EQ(redraws.back().index, below);
  EXPECT_EQ(redraws.back().colour, kHitColour);

  input().KeyDown(platform::VK_INSERT, 0);
  EXPECT_EQ(doc().PickState, above);
  EXPECT_EQ(redraws.back().index, above);
  const int beeps = responder().beeps;
  input().KeyDown(platform::VK_INSERT, 0);
  EXPECT_EQ(doc().PickState, above);
  EXPECT_EQ(responder().beeps, beeps + 1);
}

TEST_F(Picking, ScanStopsWhenTheListHoldsItsLast127Candidates) {
  for (int i = 0; i < 127; ++i) AddLine(i * 0.01, 2, i * 0.01 + 5, 2);
  const int nearer = AddLine(0, 0.5, 5, 0.5);
  PickMode(PM_LINE);
  FindNearestElement(doc(), 1, 0);
  EXPECT_EQ(doc().PickCandidateCount, 127);
  EXPECT_EQ(doc().PickState, 0);
  // One candidate fewer, and the nearer line is found.
  doc().SetDeleted(126, true);
  FindNearestElement(doc(), 1, 0);
  EXPECT_EQ(doc().PickCandidateCount, 127);
  EXPECT_EQ(doc().PickState, nearer);
}

TEST_F(Picking, SkipRulesLeaveTheElementOut) {
  struct Case {
    const char* name;
    void (*change)(TMDIChild&, int);
    std::uint32_t mask, flags;
    int expected;
  };
  const Case cases[] = {
      {"plain", [](TMDIChild&, int) {}, PM_LINE, 0, 1},
      {"deleted", [](TMDIChild& w, int i) { w.SetDeleted(i, true); }, PM_LINE, 0, 0},
      {"not shown when last drawn", [](TMDIChild& w, int i) { w.Elements[i].Shown = 0; }, PM_LINE, 0, 0},
      {"hidden layer", [](TMDIChild& w, int) { w.Pages[0].Layers[0].Shown = 0; }, PM_LINE, 0, 0},
      {"hidden page", [](TMDIChild& w, int) { w.Pages[0].Shown = 0; }, PM_LINE, 0, 0},
      {"moving element", [](TMDIChild& w, int i) { w.MovingElement = i; }, PM_LINE, 0, 0},
      {"skip element", [](TMDIChild& w, int i) { w.SkipElement = i; }, PM_LINE, 0, 0},
      {"other page, page mask", [](TMDIChild& w, int) { w.CurrentPage = 1; }, PM_LINE | PM_CURRENT_PAGE, 0, 0},
      {"other layer, layer mask", [](TMDIChild& w, int) { w.CurrentLayer = 1; }, PM_LINE | PM_CURRENT_LAYER, 0, 0},
      {"other layer, page mask", [](TMDIChild& w, int) { w.CurrentLayer = 1; }, PM_LINE | PM_CURRENT_PAGE, 0, 1},
      {"class not in the mask", [](TMDIChild&, int) {}, PM_CIRCLE, 0, 0},
      {"snap takes lines whatever the mask", [](TMDIChild&, int) {}, 0, IF_SNAP, 1},
      {"page number outside the drawing", [](TMDIChild& w, int i) { w.Elements[i].Page = 7; }, PM_LINE, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    doc().AddPage("");
    doc().AddLayer("");
    const int i = AddLine(0, 0, 10, 0);
    c.change(doc(), i);
    PickMode(c.mask, c.flags);
    EXPECT_EQ(CollectPickCandidates(doc(), 5, 1, PickTolerance(doc())), c.expected) << c.name;
    TearDown();
  }
}

// The search rejects far elements by a box before measuring them; a seeded
// random drawing must give the candidates that measuring every element gives.
TEST_F(Picking, CandidatesAgreeWithMeasuringEveryElement) {
  std::uint64_t s = 12345;
  auto next = [&s](double range) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) / 9007199254740992.0 * range;
  };
  for (int i = 0; i < 600; ++i) {
    const double x = next(60), y = next(60);
    if (i % 3 == 0) AddLine(x, y, x + next(10) - 5, y + next(10) - 5);
    if (i % 3 == 1) doc().AddArc(0, 0, 1, x, y, 0.5 + next(5), next(6), 6 + next(3), 1);
    if (i % 3 == 2) doc().AddText(0, x, y, next(6), 1 + next(3), "AB", "", 0, 1);
  }
  PickMode(PM_LINE | PM_ARC | PM_TEXT);
  for (int k = 0; k < 200; ++k) {
    const double cx = next(60), cy = next(60);
    const double tol = PickTolerance(doc());
    const int n = CollectPickCandidates(doc(), cx, cy, tol);
    std::vector<int> expected;
    for (int i = 0; i < doc().ElementCount && expected.size() < 127; ++i)
      if (ElementDistance(doc(), i, cx, cy) < tol) expected.push_back(i);
    std::vector<int> found(doc().PickCandidates.begin(), doc().PickCandidates.begin() + n);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found, expected) << "cursor " << cx << ", " << cy;
  }
}

TEST_F(Picking, DimensionsAreNoSnapCandidatesUnlessOnPointIsDown) {
  DimGeometry g;
  g.Values[0] = 0;  // a dimension far from everything: only its class matters
  const int dim = doc().AddLinearDim(0, 1, g, "10", "", "", 1);
  ASSERT_GE(dim, 0);
  PickMode(PM_DIMENSION, IF_SNAP);
  Button("OnPointButton").SetDown(false);
  EXPECT_EQ(CollectPickCandidates(doc(), 0, 0, 1e9), 0);
}

TEST_F(Picking, TextsAndImagesAreHitByTheirOutlineOrTheirInside) {
  const int text = doc().AddText(0, 0, 0, 0, 10, "ABCD", "", 0, 1);  // box 20 x 10
  const int empty = doc().AddText(0, 100, 0, 0, 10, "ABCD", "", 0, 1);
  el(empty).Str1 = -1;
  const int multi = doc().AddMultiText(0, 0, 50, 0, 10, "ABCD\r\nEF", "", 0, 0, 1);
  el(multi).MultiText.LongestLine = 4;  // box x 0..20, y 30..50
  el(multi).MultiText.LineCount = 2;
  const int image = doc().AddImage(50, 0, 70, 10, 96, 20, 10, "a.jpg", 1);
  struct Case {
    const char* name;
    int index;
    double x, y, distance;
  };
  const Case cases[] = {
      {"inside a text, far from its outline", text, 10, 5, 5},
      {"near a text's top edge", text, 10, 9, 1},
      {"text without a string", empty, 0, 100, kNoDistance},
      {"inside a multi-line text", multi, 10, 40, 0},
      {"outside a multi-line text", multi, 10, 29, kNoDistance},
      {"inside an image", image, 55, 5, 0},
      {"outside an image", image, 75, 5, kNoDistance},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ElementDistance(doc(), c.index, c.x, c.y), c.distance, 1e-9) << c.name;

  PickMode(PM_TEXT | PM_IMAGE);
  EXPECT_EQ(CollectPickCandidates(doc(), 10, 5, PickTolerance(doc())), 0);
  EXPECT_EQ(CollectPickCandidates(doc(), 0, 100, PickTolerance(doc())), 0);
  EXPECT_EQ(CollectPickCandidates(doc(), 55, 5, PickTolerance(doc())), 1);
}

TEST_F(Picking, CurveSpansFollowTheClosedFlag) {
  const tgDPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
  const int open = doc().AddCurve(0, 0, 1, pts, 3, 0, 1);
  const int closed = doc().AddCurve(0, 0, 1, pts, 3, 1, 1);
  const tgDPoint two[] = {{0, 0}, {10, 0}};
  const int straight = doc().AddCurve(0, 0, 1, two, 2, 0, 1);
  // A sample of the closing span, from (10, 10) back to (0, 0) with the
  // neighbours across the wrap, lies on the closed curve only.
  const tgDPoint m = BezierPoint(CurveSpanControls(pts[1], pts[2], pts[0], pts[1]), 0.5);
  EXPECT_LT(CurveDistance(doc(), el(closed), m.x, m.y), 1e-9);
  EXPECT_GT(CurveDistance(doc(), el(open), m.x, m.y), 1.0);
  EXPECT_LT(CurveDistance(doc(), el(straight), 5, 0), 1e-6);
  EXPECT_GT(CurveDistance(doc(), el(straight), 11, 0), 0.99);
}

TEST_F(Picking, EllipseIsMeasuredAlongItsChordsUpToTheEndParameter) {
  const int half = doc().AddEllipse(0, 0, 1, 0, 0, 0, 20, 10, 0, kPi, 1);
  EXPECT_LT(EllipseDistance(doc(), el(half), 0, 5), 0.01);
  EXPECT_LT(EllipseDistance(doc(), el(half), -10, 0), 1e-9);  // the last vertex is the end
  EXPECT_GT(EllipseDistance(doc(), el(half), 0, -5), 4.9);
}

TEST_F(Picking, FreePointIsTheGridPointOrTheExactCursorWithShift) {
  PickMode(0, IF_FREE_POINT);
  FindNearestElement(doc(), -2.5, 1.4, false);
  EXPECT_EQ(doc().PickState, -3);
  EXPECT_DOUBLE_EQ(doc().InputPoint.x, -3);
  EXPECT_DOUBLE_EQ(doc().InputPoint.y, 1);
  FindNearestElement(doc(), -2.5, 1.4, true);
  EXPECT_DOUBLE_EQ(doc().InputPoint.x, -2.5);
  EXPECT_DOUBLE_EQ(doc().InputPoint.y, 1.4);
}

TEST_F(Picking, SnapMarkStaysWhileTheNewPointIsWithinAThousandth) {
  AddLine(-10, 0, 10, 0);
  Button("AutoPointButton").SetDown(true);
  for (const char* b : {"VertPointButton", "CrossPointButton", "SidePointButton",
                        "CenterPointButton", "PolePointButton"})
    Button(b).SetDown(false);
  Button("OnPointButton").SetDown(true);
  PickMode(0, IF_SNAP);
  FindNearestElement(doc(), 1, 0.5);
  EXPECT_EQ(doc().PickState, -2);
  EXPECT_EQ(doc().PickCandidateCount, 0);
  EXPECT_DOUBLE_EQ(doc().InputPoint.x, 1);
  FindNearestElement(doc(), 1.0005, 0.5);
  EXPECT_DOUBLE_EQ(doc().InputPoint.x, 1);
  FindNearestElement(doc(), 1.01, 0.5);
  EXPECT_DOUBLE_EQ(doc().InputPoint.x, 1.01);
  EXPECT_EQ(doc().Cursor, CUR_ON);
}

TEST_F(Picking, UnhighlightRedrawsInTheColourOnScreen) {
  doc().AddPage("");
  doc().AddLayer("");
  struct Case {
    int page, layer;
    bool backPage, backLayer;
    int colour;
  };
  const Case cases[] = {
      {0, 0, false, false, 5},  {1, 0, false, false, kBackPageColour},
      {1, 0, true, false, 5},   {0, 1, false, false, kBackPageColour},
      {0, 1, false, true, 5},
  };
  const int i = AddLine(0, 0, 10, 0);
  el(i).Color = 5;
  for (const Case& c : cases) {
    el(i).Page = static_cast<std::int16_t>(c.page);
    el(i).Layer = static_cast<std::int16_t>(c.layer);
    Button("BackPageColorCheck").SetDown(c.backPage);
    Button("BackLayerColorCheck").SetDown(c.backLayer);
    doc().PickState = i;
    redraws.clear();
    Unhighlight(doc());
    ASSERT_EQ(redraws.size(), 1u);
    EXPECT_EQ(redraws[0].colour, c.colour) << c.page << "," << c.layer;
    EXPECT_EQ(doc().PickState, i);
  }
  doc().SetDeleted(i, true);
  redraws.clear();
  Unhighlight(doc());
  EXPECT_TRUE(redraws.empty());
}

TEST_F(Picking, HighlightShowsTheElementInStatusPanel11) {
  struct Case {
    int (*add)(TMDIChild&);
    double x, y;
    const char* text;
  };
  const Case cases[] = {
      {[](TMDIChild& w) { return w.AddPoint(0, 1.5, 2, 1); }, 1.5, 2, "P 1.5, 2"},
      {[](TMDIChild& w) { return w.AddLine(0, 0, 1, 0, 0, 10, 0, 1); }, 5, 0, "L 0, 0, 10, 0"},
      {[](TMDIChild& w) { return w.AddCircle(0, 0, 1, 1, 2, 5, 1); }, 6, 2, "C 1, 2, 5(10)"},
      {[](TMDIChild& w) { return w.AddArc(0, 0, 1, 0, 0, 5, 0, kHalfPi, 1); }, 5, 0.1,
       "A 0, 0, 5(10), 0, 90"},
  };
  for (const Case& c : cases) {
    SetUp();
    Button("AutoPointButton").SetDown(false);
    c.add(doc());
    PickMode(0xffff);
    FindNearestElement(doc(), c.x, c.y);
    EXPECT_EQ(doc().PickState, 0);
    EXPECT_EQ(Panel(11), c.text);
    TearDown();
  }
}

TEST_F(Picking, NearestLineOrArcIgnoresDistanceButNotLayerOrKind) {
  EXPECT_EQ(NearestLineOrArc(doc(), 0, 0), -1);
  AddCircle(0, 0, 1);
  const int far = AddLine(1000, 1000, 1001, 1000);
  EXPECT_EQ(NearestLineOrArc(doc(), 0, 0), far);
  const int tieA = AddLine(-5, 10, 5, 10);
  AddLine(-5, -10, 5, -10);
  EXPECT_EQ(NearestLineOrArc(doc(), 0, 0), tieA);
  doc().AddLayer("");
  el(tieA).Layer = 1;
  EXPECT_EQ(NearestLineOrArc(doc(), 0, 0), tieA + 1);
}

TEST_F(Picking, CrossHairIsErasedByDrawingItAgain) {
  DrawCrossHair(doc(), 2, 10, 10);
  EXPECT_TRUE(CrossHairShown());
  DrawCrossHair(doc(), 2, 20, 20);
  EXPECT_TRUE(CrossHairShown());
  DrawCrossHair(doc(), 1, -1, -1);
  EXPECT_FALSE(CrossHairShown());
  DrawCrossHair(doc(), 1, 5, 5);
  EXPECT_TRUE(CrossHairShown());
  DrawCrossHair(doc(), 0, 0, 0);
  EXPECT_FALSE(CrossHairShown());
}

}  // namespace
}  // namespace qz::testing
