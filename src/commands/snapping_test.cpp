#include "commands/snapping.h"

#include <gtest/gtest.h>

#include <vector>

#include "commands/command_test_fixture.h"
#include "commands/picking.h"
#include "document/geometry.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/view_transform.h"

namespace qz::testing {
namespace {

// An element of a snap fixture.
struct El {
  char kind;  // 'L' line, 'C' circle, 'A' arc, 'P' point, 'E' ellipse
  double v[6];
};

int Add(TMDIChild& w, const El& e) {
  switch (e.kind) {
    case 'L': return w.AddLine(0, 0, 1, e.v[0], e.v[1], e.v[2], e.v[3], 1);
    case 'C': return w.AddCircle(0, 0, 1, e.v[0], e.v[1], e.v[2], 1);
    case 'A': return w.AddArc(0, 0, 1, e.v[0], e.v[1], e.v[2], e.v[3], e.v[4], 1);
    case 'P': return w.AddPoint(0, e.v[0], e.v[1], 1);
    case 'E': return w.AddEllipse(0, 0, 1, e.v[0], e.v[1], 0, e.v[2], e.v[3], e.v[4], e.v[5], 1);
  }
  return -1;
}

struct SnapCase {
  const char* name;
  std::vector<El> elements;
  const char* switches;  // V C S P M O: vert, cross, side, pole, middle/centre, on
  double x, y;
  bool found;
  double px, py;
  int cursor;
  tgDPoint ref{0, 0};
  bool withRef = false;
};

// Scale 1: the pick tolerance is 2.8.
const std::vector<SnapCase> kCases = {
    {"SmallArcGivesItsStartEvenWhenTheEndIsNearer",
     {{'A', {0, 0, 1, 0, kHalfPi}}}, "S", 0.1, 1.2, true, 1, 0, CUR_SIDE},
    {"LineOfTheSameSizeGivesTheNearerEnd", {{'L', {1, 0, 0, 1}}}, "S", 0.1, 1.2, true, 0, 1, CUR_SIDE},
    {"LinesCrossingOutsideBothSegments",
     {{'L', {0, 0, 1, 0}}, {'L', {2, 1, 2, 2}}}, "C", 2, 0.5, true, 2, 0, CUR_CROSS},
    {"CircleCentreFromItsCircumference", {{'C', {0, 0, 50}}}, "MO", 50, 1, true, 0, 0, CUR_ARC_CENTER},
    {"QuadrantRightWinsOverTop", {{'C', {0, 0, 1}}}, "P", 0.8, 0.8, true, 1, 0, CUR_POLE},
    {"OnPointAtTheCentreGoesRight", {{'C', {0, 0, 2}}}, "O", 0, 0, true, 2, 0, CUR_ON},
    {"PointNextToALineWinsOverItsFeatures",
     {{'L', {0, 0, 10, 0}}, {'P', {5, 1}}}, "VCSPMO", 5, 0.2, true, 5, 1, CUR_DEFAULT},
    {"PerpendicularFootOnALine", {{'L', {0, 0, 10, 0}}}, "V", 3.5, 0.5, true, 3, 0, CUR_VERTICAL,
     {3, 5}, true},
    {"PerpendicularOnACircleTakesTheNearerCrossing", {{'C', {0, 0, 5}}}, "V", 5.5, 0, true, 5, 0,
     CUR_VERTICAL, {10, 0}, true},
    {"PerpendicularNeedsTheReferencePointFlag", {{'L', {0, 0, 10, 0}}}, "V", 3.5, 0.5, false, 0, 0,
     CUR_DEFAULT},
    {"EndsOutOfReachGiveNoPoint", {{'L', {0, 0, 100, 0}}}, "S", 50, 1, false, 0, 0, CUR_DEFAULT},
    {"EllipticArcEnd", {{'E', {0, 0, 20, 10, 0, kHalfPi}}}, "S", 0.5, 5.2, true, 0, 5, CUR_SIDE},
    {"FullEllipseHasNoEnds", {{'E', {0, 0, 20, 10, 0, kTwoPi}}}, "S", 0.5, 5.2, false, 0, 0,
     CUR_DEFAULT},
    {"MidPointOfALine", {{'L', {0, 0, 4, 0}}}, "M", 2, 0.5, true, 2, 0, CUR_CENTER},
    {"OnPointOfALine", {{'L', {0, 0, 10, 0}}}, "O", 4, 0.5, true, 4, 0, CUR_ON},
};

class Snap : public CommandTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(Snap, LiveSearchMarksThePointOfTheFirstRuleThatGivesOne) {
  const SnapCase& c = GetParam();
  for (const El& e : c.elements) ASSERT_GE(Add(doc(), e), 0);
  const std::string sw = c.switches;
  Button("AutoPointButton").SetDown(true);
  const std::pair<char, const char*> buttons[] = {
      {'V', "VertPointButton"}, {'C', "CrossPointButton"},  {'S', "SidePointButton"},
      {'P', "PolePointButton"}, {'M', "CenterPointButton"}, {'O', "OnPointButton"}};
  for (const auto& [key, name] : buttons) Button(name).SetDown(sw.find(key) != std::string::npos);
  SetInputMode(doc(), 0, IF_SNAP | (c.withRef ? IF_REF_POINT : 0u), c.ref.x, c.ref.y);
  FindNearestElement(doc(), c.x, c.y, true);
  if (c.found) {
    EXPECT_EQ(doc().PickState, -2);
    EXPECT_NEAR(doc().InputPoint.x, c.px, 1e-9);
    EXPECT_NEAR(doc().InputPoint.y, c.py, 1e-9);
    EXPECT_EQ(doc().Cursor, c.cursor);
    EXPECT_EQ(doc().PickCandidateCount, 0);
  } else {
    EXPECT_EQ(doc().PickState, -3);
    EXPECT_EQ(doc().InputPoint.x, c.x);
    EXPECT_EQ(doc().Cursor, CUR_DEFAULT);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, Snap, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Snapping : public CommandTest {
 protected:
  // The window pixel of a drawing point (scale 1, origin at (400, 300)).
  int PixelX(double x) { return static_cast<int>(WorldToScreen(doc(), x, 0).x); }
  int PixelY(double y) { return static_cast<int>(WorldToScreen(doc(), 0, y).y); }
};

TEST_F(Snapping, CtrlClickIntersectionBeepsOnlyOnEmptyPaper) {
  Button("AutoPointButton").SetDown(false);
  AddLine(0, 0, 20, 0);
  int beeps = responder().beeps;
  EXPECT_FALSE(PickElement(doc(), PixelX(5), PixelY(0)));
  EXPECT_EQ(responder().beeps, beeps);
  EXPECT_FALSE(PickElement(doc(), PixelX(5), PixelY(50)));
  EXPECT_EQ(responder().beeps, beeps + 1);

  AddLine(10, -10, 10, 10);
  ASSERT_TRUE(PickElement(doc(), PixelX(9), PixelY(1)));
  EXPECT_NEAR(doc().InputPoint.x, 10, 1e-9);
  EXPECT_NEAR(doc().InputPoint.y, 0, 1e-9);
  EXPECT_EQ(doc().PickState, -1);
}

TEST_F(Snapping, CtrlClickSendsTheIntersectionToTheCommand) {
  Button("AutoPointButton").SetDown(false);
  AddLine(0, 0, 20, 0);
  AddLine(10, -10, 10, 10);
  Press("LineButton");
  // Without the free-point bit, since that bit makes a Ctrl+click a free point.
  SetInputMode(doc(), PM_ALL_CLASSES, IF_SNAP | IF_POINT);
  input().FormMouseDown(platform::MouseButton::mbLeft, platform::ssCtrl, PixelX(9), PixelY(1));
  EXPECT_EQ(MainForm->CurrentStep, 1);
  EXPECT_NEAR(g_first_point.x, 10, 1e-9);
  EXPECT_NEAR(g_first_point.y, 0, 1e-9);
}

TEST_F(Snapping, PickThenSnapGivesTheElementsPoints) {
  struct Case {
    const char* name;
    El element;
    bool shift;
    double clickX, clickY;
    double px, py;
  };
  const Case cases[] = {
      {"line, nearer end", {'L', {0, 0, 10, 0}}, false, 2, 0, 0, 0},
      {"line, tie gives the end", {'L', {0, 0, 10, 0}}, false, 5, 0, 10, 0},
      {"line with Shift, mid point", {'L', {0, 0, 10, 0}}, true, 1, 0, 5, 0},
      {"arc, nearer end", {'A', {0, 0, 5, 0, kHalfPi}}, false, 4, 1, 5, 0},
      {"arc with Shift, centre", {'A', {0, 0, 5, 0, kHalfPi}}, true, 4, 1, 0, 0},
      {"circle, centre", {'C', {3, 4, 5}}, false, 8, 4, 3, 4},
      {"point, base point", {'P', {3, 4}}, false, 3, 4, 3, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    doc().PickState = Add(doc(), c.element);
    doc().InputPoint = {c.clickX, c.clickY};
    double x = -99, y = -99;
    SnapToPickedElement(doc(), x, y, c.shift);
    EXPECT_NEAR(x, c.px, 1e-9) << c.name;
    EXPECT_NEAR(y, c.py, 1e-9) << c.name;
    TearDown();
  }
}

TEST_F(Snapping, PickThenSnapBeepsForOtherKindsAndLeavesThePoint) {
  doc().PickState = doc().AddText(0, 1, 1, 0, 3, "A", "", 0, 1);
  double x = 7, y = 8;
  const int beeps = responder().beeps;
  SnapToPickedElement(doc(), x, y);
  SnapToPickedElementAtAngle(doc(), x, y);
  EXPECT_EQ(responder().beeps, beeps + 2);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

TEST_F(Snapping, AtAngleACircleGivesTheTouchingPointNearerTheClick) {
  doc().PickState = AddCircle(0, 0, 5);
  doc().ReferenceAngle = 0;
  double x = 0, y = 0;
  doc().InputPoint = {1, 4};
  SnapToPickedElementAtAngle(doc(), x, y);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);
  doc().InputPoint = {1, -4};
  SnapToPickedElementAtAngle(doc(), x, y);
  EXPECT_NEAR(y, -5, 1e-9);
  SnapToPickedElementAtAngle(doc(), x, y, true);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
}

TEST_F(Snapping, ComplexElementsWithoutLinesOrArcsGiveNoProjection) {
  double px = 0, py = 0;
  const int text = doc().AddText(0, 0, 0, 0, 3, "A", "", 0, 1);
  EXPECT_FALSE(ProjectOnComplexElement(doc(), text, 0, 0, px, py));
  DimGeometry g;
  g.Values[2] = 0;
  g.Values[4] = 10;  // measured from (0, 0) to (10, 0)
  const int dim = doc().AddLinearDim(0, 1, g, "10", "", "", 1);
  // The projection exists exactly when the expansion holds a line, circle or arc.
  ClearDrawBuf(doc());
  ExpandElement(doc(), el(dim));
  bool shapes = false;
  for (int i = 0; i < DrawBufCount(doc()); ++i)
    shapes = shapes || DrawBufEntry(doc(), i).Kind == DB_LINE ||
             DrawBufEntry(doc(), i).Kind == DB_CIRCLE || DrawBufEntry(doc(), i).Kind == DB_ARC;
  EXPECT_EQ(ProjectOnComplexElement(doc(), dim, 3, 1, px, py), shapes);
}

TEST_F(Snapping, DisplayListDistanceCoversEveryPrimitive) {
  ClearDrawBuf(doc());
  AddDrawBuf(doc(), DB_LINE, {0, 0, 10, 0});
  AddDrawBuf(doc(), DB_FILLED_DISC, {50, 0, 2});
  AddDrawBuf(doc(), DB_ARC, {100, 0, 5, 0, kHalfPi});
  AddDrawBuf(doc(), DB_FILLED_TRIANGLE, {0, 50, 10, 50, 5, 60});
  AddDrawBuf(doc(), DB_TEXT, {0, 100, 0, 10}, "AB");
  struct Case {
    double x, y, distance;
  };
  for (const Case c : {Case{5, 1, 1}, Case{50, 3, 1}, Case{106, 0, 1}, Case{5, 49, 1},
                       Case{5, 111, 1}, Case{200, 200, -1}}) {
    const double d = DrawBufDistance(doc(), c.x, c.y);
    if (c.distance < 0)
      EXPECT_GT(d, 50) << c.x << "," << c.y;
    else
      EXPECT_NEAR(d, c.distance, 1e-9) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace qz::testing
