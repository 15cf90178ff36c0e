#include "cadlib/model/ci_line_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/fonts/ci_shx.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_styles.h"

namespace cadlib {
namespace {

TciLinePattern Pattern(const std::vector<double>& dashes, bool uniform) {
  TciLinePattern p;
  p.Initialize(dashes);
  p.SetUniform(uniform);
  p.Loaded(nullptr);
  return p;
}

// The X values of the output along the X axis.
std::vector<double> Xs(const std::vector<TFPoint>& out) {
  std::vector<double> x;
  for (const TFPoint& p : out) x.push_back(p.X);
  return x;
}

void ExpectXs(const std::vector<TFPoint>& out, const std::vector<double>& want) {
  const std::vector<double> got = Xs(out);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

TEST(LinePattern, FittedAndUniformDashesAlongALine) {
  struct Case {
    std::vector<double> dashes;
    bool uniform;
    double length;
    std::vector<double> xs;
  } cases[] = {
      // Whole repeats between two equal end dashes.
      {{1, -1}, false, 5.5, {0, 1.25, 2.25, 3.25, 4.25, 5.5}},
      // From the start, cut at the end (the walk ends in a gap).
      {{1, -1}, true, 5.5, {0, 1, 2, 3, 4, 5}},
      // Shorter than one repeat: one stroke either way.
      {{1, -1}, false, 1.5, {0, 1.5}},
      {{1, -1}, true, 1.5, {0, 1.5}},
      // A dotted pattern shorter than one repeat: a dot at each end.
      {{0, -0.3}, false, 0.2, {0, 0, 0.2, 0.2}},
      // A uniform pattern that begins with a gap starts after twice it.
      {{-1, 1}, true, 5, {2, 3, 4, 5}},
      // 8000 repeats or more: one stroke.
      {{1, -1}, false, 16000, {0, 16000}},
      // Dots only: no length, drawn solid.
      {{0, 0}, false, 3, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.dashes) + (c.uniform ? " uniform " : " fitted ") +
                 std::to_string(c.length));
    const TciLinePattern p = Pattern(c.dashes, c.uniform);
    std::vector<TFPoint> out;
    p.Line({0, 0, 0}, {c.length, 0, 0}, out);
    ExpectXs(out, c.xs);
  }
}

TEST(LinePattern, KindsScaleAndCompiledForm) {
  EXPECT_TRUE(Pattern({0, -0.3}, false).IsDotted());
  EXPECT_FALSE(Pattern({1, -0.3}, false).IsDotted());
  EXPECT_TRUE(Pattern({5}, false).IsSolid());
  EXPECT_TRUE(Pattern({}, false).IsSolid());
  const TciLinePattern dots = Pattern({0, 0, 0}, false);
  EXPECT_EQ(dots.PatternLength(), 0);
  EXPECT_TRUE(dots.SimpleElements.empty());
  TciLinePattern p;
  for (auto [set, want] : {std::pair{0.0, 1.0}, {-0.0000001, 1.0}, {-2.0, 2.0}}) {
    p.SetScale(set);
    EXPECT_EQ(p.GetScale(), want) << set;
  }
  // The scale stretches the pattern along the line.
  TciLinePattern scaled = Pattern({1, -1}, true);
  scaled.SetScale(2);
  std::vector<TFPoint> out;
  scaled.Line({0, 0, 0}, {9, 0, 0}, out);
  ExpectXs(out, {0, 2, 4, 6, 8, 9});
  // Text elements without a dash leave the compiled pattern.
  TciLinePattern text;
  text.AddTick(1);
  TciLTypeElement t;
  t.Flags = 2;
  t.Text = "GAS";
  text.Elements.push_back(t);
  text.AddTick(-1);
  text.Loaded(nullptr);
  ASSERT_EQ(text.SimpleElements.size(), 2u);
  EXPECT_EQ(text.SimpleElements[0].Length, 1);
  EXPECT_EQ(text.SimpleElements[1].Length, -1);
}

TEST(LinePattern, CurvesRunThePatternAcrossVertices) {
  // Uniform: the pattern starts at the first point after its gap and goes
  // on over the vertex at 2.
  TciLinePattern p = Pattern({-1, 1}, true);
  std::vector<TFPoint> out;
  p.Curve({{0, 0, 0}, {2, 0, 0}, {5, 0, 0}}, out, false);
  ASSERT_GE(out.size(), 2u);
  EXPECT_NEAR(out[0].X, 1, 1e-12);
  EXPECT_NEAR(out[1].X, 2, 1e-12);
  for (const TFPoint& q : out) EXPECT_LE(q.X, 5 + 1e-12);
  // Repeated points count once; coincident points give one dot.
  std::vector<TFPoint> a, b;
  p.Curve({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {5, 0, 0}}, a, false);
  EXPECT_EQ(Xs(a), Xs(out));
  p.Curve({{3, 3, 0}, {3, 3, 0}}, b, false);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].X, 3);
  EXPECT_EQ(b[1].X, 3);
  // Fitted: equal end dashes on an open curve of 5.5 along two pieces.
  TciLinePattern f = Pattern({1, -1}, false);
  std::vector<TFPoint> c;
  f.Curve({{0, 0, 0}, {3, 0, 0}, {5.5, 0, 0}}, c, false);
  ASSERT_GE(c.size(), 4u);
  EXPECT_NEAR(c.front().X, 0, 1e-12);
  EXPECT_NEAR(c.back().X, 5.5, 1e-12);
  // Polyline pieces: a straight segment starts the pattern afresh.
  std::vector<TFPoint> v;
  f.Vertexes({{0, 0, 0}, {5.5, 0, 0}, {11, 0, 0}}, {1, 1}, false, v);
  ExpectXs(v, {0, 1.25, 2.25, 3.25, 4.25, 5.5, 5.5, 6.75, 7.75, 8.75, 9.75, 11});
}


// The number routines of the laying.
TEST(LinePattern, VectorAnglesAndPlacedPoints) {
  const double pi = std::acos(-1.0);
  struct Case {
    TFPoint v;
    double angle;
  } cases[] = {
      {{1, 0, 0}, 0},          {{1, 1, 0}, pi / 4},          {{0, 2, 0}, pi / 2},
      {{0, -2, 0}, 1.5 * pi},  {{0.0000005, -1, 0}, 1.5 * pi}, {{-1, 1, 0}, 0.75 * pi},
      {{-1, -1, 0}, 1.25 * pi}, {{1, -1, 0}, 1.75 * pi},     {{0, 0, 0}, pi / 2},
  };
  for (const Case& c : cases) EXPECT_NEAR(GetVectorAngle(c.v), c.angle, 1e-12) << c.v.X << " " << c.v.Y;
  std::vector<TFPoint> out;
  const TFPoint p = AddPt(out, {1, 2, 3}, {2, 0, -2}, 0.5);
  EXPECT_EQ(p.X, 2);
  EXPECT_EQ(p.Z, 2);
  // (1, 0) scaled by 2 and turned a quarter: (0, 2).
  const TFPoint q = AddPtEx(out, {1, 2, 0}, {2, 0, 0}, {1, 0, 0.5}, 0.5, 2, 1, 0);
  EXPECT_NEAR(q.X, 2, 1e-15);
  EXPECT_NEAR(q.Y, 4, 1e-15);
  EXPECT_NEAR(q.Z, 1, 1e-15);
  ASSERT_EQ(out.size(), 2u);
}

// The element list: copies appended, indexes checked; compiling again
// replaces the compiled records.
TEST(LinePattern, ElementListAndCompiledRecords) {
  TciLinePattern p;
  p.Initialize({1, -0.5});
  p.CopyElements(p.Elements);
  EXPECT_EQ(p.GetElementsCount(), 4);
  EXPECT_EQ(p.GetElement(3)->Dash, -0.5);
  EXPECT_EQ(p.GetElement(4), nullptr);
  EXPECT_EQ(p.GetElement(-1), nullptr);
  p.Loaded(nullptr);
  EXPECT_EQ(p.SimpleElements.size(), 4u);
  p.Loaded(nullptr);
  EXPECT_EQ(p.SimpleElements.size(), 4u);
  EXPECT_EQ(p.PatternLength(), 3);
  p.ClearSimpleElements();
  EXPECT_TRUE(p.SimpleElements.empty());
  // A copy keeps the elements, not the compiled pattern.
  p.Loaded(nullptr);
  TciLinePattern copy;
  copy.Assign(p);
  EXPECT_EQ(copy.GetElementsCount(), 4);
  EXPECT_TRUE(copy.SimpleElements.empty());
}

// A text element of absolute rotation keeps its direction on a turned
// line; one without keeps its place relative to the line. Without a
// converter, or with no font found, the text is dropped.
TEST(LinePattern, TextMarksTurnWithTheLineUnlessAbsolute) {
  TciDXFConverter conv;
  TciSHXFontList fonts(citest::kFonts.string(), "simplex.shx");
  auto make = [&](uint8_t flags, TciDXFConverter* c) {
    TciLinePattern p;
    p.AddTick(1);
    TciLTypeElement t;
    t.Flags = flags;
    t.Dash = -1;
    t.Text = "T";
    t.Scale = 0.5;
    p.Add(t);
    p.SetUniform(true);
    p.Loaded(c, &fonts);
    return p;
  };
  const TciLinePattern turned = make(2, &conv), absolute = make(2 | 1, &conv);
  ASSERT_EQ(turned.SimpleElements.size(), 3u);
  EXPECT_EQ(turned.SimpleElements[2].Kind, 1);
  EXPECT_EQ(absolute.SimpleElements[2].Kind, 5);
  EXPECT_EQ(make(2, nullptr).SimpleElements.size(), 2u) << "no converter: no outlines";
  // Along +y over a repeat and a half: the text stands at (0, 2), after
  // the first dash and gap.
  std::vector<TFPoint> a, b;
  turned.Line({0, 0, 0}, {0, 3, 0}, a);
  absolute.Line({0, 0, 0}, {0, 3, 0}, b);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 2u);
  const auto& outline = turned.SimpleElements[2].Outlines;
  // The first stroke's start: the outline's first point turned a quarter
  // (x, y) -> (-y, x), or not turned.
  const TFPoint o = outline[0][0];
  EXPECT_NEAR(a[2].X, -o.Y, 1e-12);
  EXPECT_NEAR(a[2].Y, 2 + o.X, 1e-12);
  EXPECT_NEAR(b[2].X, o.X, 1e-12);
  EXPECT_NEAR(b[2].Y, 2 + o.Y, 1e-12);
  // A text whose style is a TrueType face with no glyphs loaded gives
  // nothing.
  TciDXFText text;
  text.Text = "T";
  text.Height = 1;
  auto* face = new TciDXFStyle;  // freed by the text, its only holder
  face->FontName = "No Such Face";
  text.SetStyle(face);
  TciOutlines none;
  EXPECT_EQ(GetTextPolylines(&conv, &fonts, text, none, nullptr), 0);
  EXPECT_TRUE(none.empty());
}

// The outlines of one mark stop once the output holds more than eight
// times the bound of the laying.
TEST(LinePattern, TextPointsStopAtTheBound) {
  TciLinePattern p;
  const TciOutlines many(1, std::vector<TFPoint>(std::size_t(iMaxNumDottedLines) * 10, TFPoint{1, 0, 0}));
  std::vector<TFPoint> out;
  p.DoTextPoints(out, many, false, 0, {1, 0, 0}, {0, 0, 0});
  EXPECT_GT(out.size(), std::size_t(8 * iMaxNumDottedLines));
  EXPECT_LE(out.size(), std::size_t(8 * iMaxNumDottedLines) + 2);
  // Outlines of fewer than two points give no stroke.
  std::vector<TFPoint> single;
  p.DoTextPoints(single, TciOutlines{{TFPoint{1, 1, 0}}}, false, 0, {1, 0, 0}, {0, 0, 0});
  EXPECT_TRUE(single.empty());
}

// A line type made uniform by the generator lays from the start; one made
// without is fitted between two equal end dashes.
TEST(LinePattern, GeneratedLineTypesKeepTheirUniformFlag) {
  TciDXFConverter c;
  GenerateLineTypesEx(&c, "U_", false, true);
  GenerateLineTypesEx(&c, "F_", false, false);
  // "ISO dash long gaps": 1.2, -1.8 on a line of 8: two repeats and 2.
  TciLinePattern up = LinePatternOf(*c.LTypeByName("U_ISO dash long gaps")->GetLines());
  TciLinePattern fp = LinePatternOf(*c.LTypeByName("F_ISO dash long gaps")->GetLines());
  up.Loaded(&c);
  fp.Loaded(&c);
  std::vector<TFPoint> u2, f2;
  up.Line({0, 0, 0}, {8, 0, 0}, u2);
  fp.Line({0, 0, 0}, {8, 0, 0}, f2);
  ExpectXs(u2, {0, 1.2, 3, 4.2, 6, 7.2});
  // Fitted: end dashes of (8 - 2 * 3 + 1.2) / 2 = 1.6, the last to the end.
  ExpectXs(f2, {0, 1.6, 3.4, 4.6, 6.4, 8});
}

}  // namespace
}  // namespace cadlib
