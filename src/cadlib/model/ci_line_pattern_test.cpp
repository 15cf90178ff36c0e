#include "cadlib/model/ci_line_pattern.h"

#include <gtest/gtest.h>

#include <vector>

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
  EXPECT_TRUE(dots.Compiled().empty());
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
  EXPECT_EQ(text.Compiled(), (std::vector<double>{1, -1}));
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

}  // namespace
}  // namespace cadlib
