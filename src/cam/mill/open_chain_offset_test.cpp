// The open-chain offset against a check of its own (tests/support): open
// chains offset by radii up to just past their narrowest gap either give a
// path that keeps the radius from the chain and does not cross itself, or
// are refused and left as they were.
#include "cam/mill/open_chain_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "support/open_path_check.h"

namespace qz {
namespace {

using testing::OpenPathReport;
using testing::PathPiece;

constexpr double kPi = 3.141592653589793;

tgCont Line(double x1, double y1, double x2, double y2) {
  tgCont e;
  e.Kind = 1;
  e.G[0] = x1;
  e.G[1] = y1;
  e.G[2] = x2;
  e.G[3] = y2;
  return e;
}

// An arc about (cx, cy) from angle a to angle b (radians, a < b as stored),
// travelled counter-clockwise (kind 3) or clockwise (kind 2).
tgCont Arc(double cx, double cy, double r, double a, double b, bool ccw) {
  tgCont e;
  e.Kind = ccw ? 3 : 2;
  e.G[0] = cx;
  e.G[1] = cy;
  e.G[2] = r;
  e.G[3] = a;
  e.G[4] = b;
  return e;
}

std::vector<PathPiece> Pieces(const std::vector<tgCont>& chain) {
  std::vector<PathPiece> out;
  for (const tgCont& e : chain) {
    PathPiece p;
    if (e.Kind == 1) {
      p = {false, e.G[0], e.G[1], e.G[2], e.G[3]};
    } else {
      const double sx = e.G[0] + e.G[2] * std::cos(e.G[3]), sy = e.G[1] + e.G[2] * std::sin(e.G[3]);
      const double ex = e.G[0] + e.G[2] * std::cos(e.G[4]), ey = e.G[1] + e.G[2] * std::sin(e.G[4]);
      if (e.Kind == 3)
        p = {true, sx, sy, ex, ey, e.G[0], e.G[1], true};
      else
        p = {true, ex, ey, sx, sy, e.G[0], e.G[1], false};
    }
    out.push_back(p);
  }
  return out;
}

// A U 10 wide and 20 high, travelled down the left wall: its inside on the left.
std::vector<tgCont> U() { return {Line(0, 20, 0, 0), Line(0, 0, 10, 0), Line(10, 0, 10, 20)}; }
// A hairpin: two walls 4 apart joined by a half circle, the inside on the left.
std::vector<tgCont> Hairpin() { return {Line(0, 20, 0, 2), Arc(2, 2, 2, kPi, 2 * kPi, true), Line(4, 2, 4, 20)}; }
// Teeth 8 high and 10 apart.
std::vector<tgCont> Zigzag() {
  return {Line(0, 0, 5, 8), Line(5, 8, 10, 0), Line(10, 0, 15, 8), Line(15, 8, 20, 0), Line(20, 0, 25, 8)};
}
// A spiral of half circles about (0, 0) and (1.5, 0), turns 3 apart,
// counter-clockwise from (3, 0) outwards.
std::vector<tgCont> Spiral() {
  return {Arc(0, 0, 3, 0, kPi, true), Arc(1.5, 0, 4.5, kPi, 2 * kPi, true), Arc(0, 0, 6, 0, kPi, true),
          Arc(1.5, 0, 7.5, kPi, 2 * kPi, true), Arc(0, 0, 9, 0, kPi, true)};
}
// Three steps 5 high and 5 deep, up and to the right: on either side the
// tool meets three convex corners and three concave ones.
std::vector<tgCont> Steps() {
  return {Line(0, 0, 5, 0),    Line(5, 0, 5, 5),     Line(5, 5, 10, 5),   Line(10, 5, 10, 10),
          Line(10, 10, 15, 10), Line(15, 10, 15, 15), Line(15, 15, 20, 15)};
}

enum class Want { kPath, kRefusal, kEither };

struct OffsetCase {
  const char* name;
  std::vector<tgCont> (*chain)();
  double d;  // the tool radius; negative: the tool on the right
  Want want;
};

class OpenChainOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OpenChainOffset, KeepsTheRadiusAndDoesNotCrossOrIsRefused) {
  const OffsetCase& c = GetParam();
  const std::vector<tgCont> chain = c.chain();
  std::vector<tgCont> path = chain;
  const OpenOffsetResult r = OffsetOpenChainQuiet(path, c.d);
  RecordProperty("refused", r != OpenOffsetResult::kDone ? "yes" : "no");  // for the cases that may go either way
  if (r != OpenOffsetResult::kDone) {
    EXPECT_NE(c.want, Want::kPath) << "refused (" << static_cast<int>(r) << ")";
    EXPECT_TRUE(r == OpenOffsetResult::kToolCannotPass || r == OpenOffsetResult::kFailed) << static_cast<int>(r);
    ASSERT_EQ(path.size(), chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i)
      for (int k = 0; k < 5; ++k) EXPECT_EQ(path[i].G[k], chain[i].G[k]) << "the chain changed";
    return;
  }
  EXPECT_NE(c.want, Want::kRefusal) << "a path where the tool cannot pass";
  const double radius = std::fabs(c.d);
  const OpenPathReport report = testing::CheckOpenPath(Pieces(chain), Pieces(path));
  ASSERT_GT(report.Points, 100u);
  EXPECT_GE(report.Nearest, radius - 0.002) << "gouges at " << report.NearestAt;
  EXPECT_LE(report.Farthest, radius + 0.002) << "strays from the chain";
  EXPECT_FALSE(report.Crosses) << "crosses itself at " << report.CrossingAt;
  EXPECT_EQ(report.StartsLeft, c.d > 0);
}

const OffsetCase kCases[] = {
    {"U_1", U, 1, Want::kPath},
    {"U_3", U, 3, Want::kPath},
    {"U_4_9", U, 4.9, Want::kPath},
    {"U_5", U, 5, Want::kEither},
    {"U_5_1", U, 5.1, Want::kRefusal},
    {"U_6", U, 6, Want::kRefusal},
    {"U_outside_6", U, -6, Want::kPath},
    {"Hairpin_0_5", Hairpin, 0.5, Want::kPath},
    {"Hairpin_1_9", Hairpin, 1.9, Want::kPath},
    {"Hairpin_2", Hairpin, 2, Want::kEither},
    {"Hairpin_2_1", Hairpin, 2.1, Want::kRefusal},
    {"Hairpin_3", Hairpin, 3, Want::kRefusal},
    {"Hairpin_outside_3", Hairpin, -3, Want::kPath},
    {"Zigzag_1", Zigzag, 1, Want::kPath},
    {"Zigzag_2_5", Zigzag, 2.5, Want::kEither},
    {"Zigzag_5", Zigzag, 5, Want::kEither},
    {"Zigzag_below_1", Zigzag, -1, Want::kPath},
    {"Zigzag_below_4", Zigzag, -4, Want::kEither},
    {"Spiral_0_5", Spiral, 0.5, Want::kPath},
    {"Spiral_1_4", Spiral, 1.4, Want::kPath},
    {"Spiral_1_5", Spiral, 1.5, Want::kEither},
    {"Spiral_1_6", Spiral, 1.6, Want::kRefusal},
    {"Spiral_2_5", Spiral, 2.5, Want::kRefusal},
    {"Spiral_outside_1_4", Spiral, -1.4, Want::kPath},
    {"Spiral_outside_1_6", Spiral, -1.6, Want::kRefusal},
    {"Steps_2", Steps, 2, Want::kPath},
    {"Steps_8", Steps, 8, Want::kPath},
    {"Steps_below_2", Steps, -2, Want::kPath},
    {"Steps_below_8", Steps, -8, Want::kPath},
};
INSTANTIATE_TEST_SUITE_P(Chains, OpenChainOffset, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The corner of an L: outside it is rounded about the corner with the full
// distance (the passes 0.01, 2, 2 and 0.99 grow one joining arc); inside
// the moved sides are trimmed to their intersection.
TEST(OpenChainOffsetCorners, ConvexCornersAreRoundedAndConcaveOnesTrimmed) {
  const std::vector<tgCont> l = {Line(0, 0, 10, 0), Line(10, 0, 10, 10)};
  std::vector<tgCont> outside = l;
  ASSERT_EQ(OffsetOpenChainQuiet(outside, -5), OpenOffsetResult::kDone);
  ASSERT_EQ(outside.size(), 3u);
  EXPECT_EQ(outside[1].Kind, 3);  // turned back after the offset: counter-clockwise
  EXPECT_NEAR(outside[1].G[0], 10, 1e-9);
  EXPECT_NEAR(outside[1].G[1], 0, 1e-9);
  EXPECT_NEAR(outside[1].G[2], 5, 1e-9);
  EXPECT_NEAR(outside[0].G[1], -5, 1e-9);
  EXPECT_NEAR(outside[2].G[0], 15, 1e-9);

  std::vector<tgCont> inside = l;
  ASSERT_EQ(OffsetOpenChainQuiet(inside, 5), OpenOffsetResult::kDone);
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_NEAR(inside[0].G[2], 5, 1e-9);
  EXPECT_NEAR(inside[0].G[3], 5, 1e-9);
  EXPECT_NEAR(inside[1].G[0], 5, 1e-9);
  EXPECT_NEAR(inside[1].G[1], 5, 1e-9);

  // A distance below 0.00005 does nothing and says nothing.
  std::vector<tgCont> same = l;
  EXPECT_EQ(OffsetOpenChainQuiet(same, 0.00004), OpenOffsetResult::kTooSmall);
  EXPECT_EQ(same[1].G[3], 10);
}

// A comb of four gaps 10 deep, each and the teeth between them `w` wide,
// from a tooth's top at x0: from above the tool meets the gaps, from below
// the teeth's insides.
std::vector<tgCont> Comb(double w, double x0) {
  std::vector<tgCont> c;
  double x = x0;
  for (int gap = 0; gap < 4; ++gap) {
    c.push_back(Line(x, 10, x + w, 10));
    c.push_back(Line(x + w, 10, x + w, 0));
    c.push_back(Line(x + w, 0, x + 2 * w, 0));
    c.push_back(Line(x + 2 * w, 0, x + 2 * w, 10));
    x += 2 * w;
  }
  c.push_back(Line(x, 10, x + w, 10));
  return c;
}

// Whether the tool would pass over a gap it does not fit (the offset
// refusing it, or its path passing over a gap), the tool on the left for
// a positive d.
bool Told(const std::vector<tgCont>& chain, double d, std::vector<tgCont>& path) {
  path = chain;
  const OpenOffsetResult r = OffsetOpenChainQuiet(path, d);
  if (r == OpenOffsetResult::kToolCannotPass) {
    path.clear();  // nothing offered
    return true;
  }
  EXPECT_EQ(r, OpenOffsetResult::kDone);
  return ToolBridgesAGap(chain, path, d);
}

// A D6 along combs whose gaps are 6 wide, or a little narrower, from above
// and from below, wherever the comb lies: a gap the tool does not fit,
// however little, is told, and the path it would have run (read by the
// tests' own check) never comes down into the gaps; an exact fit, within
// a hundredth of a micrometre on the radius, is not told and the tool
// comes down to every floor. The same on both sides and at every place.
TEST(OpenChainGaps, AGapTheToolDoesNotFitIsToldAndAnExactFitIsNot) {
  const double r = 3;
  struct Width {
    double w;
    bool told;
  };
  const Width widths[] = {{6, false},         {6 - 0.000015, false}, {6 - 0.00002, true}, {6 - 0.00003, true},
                          {6 - 0.0001, true}, {6 - 0.001, true},     {5.9, true},         {4, true},
                          {6.5, false}};
  for (const double x0 : {0.0, 123.456, -1000.3, 5e4 + 0.1})
    for (const Width& wc : widths)
      for (const bool above : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "x0 " << x0 << " w " << wc.w << (above ? " above" : " below"));
        const std::vector<tgCont> comb = Comb(wc.w, x0);
        std::vector<tgCont> path;
        const bool told = Told(comb, above ? r : -r, path);
        EXPECT_EQ(told, wc.told);
        if (path.empty()) continue;  // refused: nothing offered
        const OpenPathReport report = testing::CheckOpenPath(Pieces(comb), Pieces(path));
        // The floors: from above the gaps' (y 0), from below the teeth's
        // insides (y 10), the three whole ones.
        const std::vector<PathPiece> offered = Pieces(path);
        for (int k = 0; k < 3; ++k) {
          const double fx = x0 + wc.w * (above ? 1.5 + 2 * k : 2.5 + 2 * k), fy = above ? 0 : 10;
          const double reach = testing::ChainDistance(offered, fx, fy);
          if (wc.told)
            EXPECT_GT(reach, r + 5) << "floor " << k;
          else
            EXPECT_NEAR(reach, r, 0.002) << "floor " << k;
        }
        if (!wc.told) {
          EXPECT_GE(report.Nearest, r - 0.002) << report.NearestAt;
          EXPECT_FALSE(report.Crosses) << report.CrossingAt;
        }
      }
}

// The details of inside corners smaller than the tool, passed over as the
// corner itself is, are not told; the path keeps the radius from them.
TEST(OpenChainGaps, InsideCornerDetailsSmallerThanTheToolAreNotTold) {
  struct Case {
    const char* name;
    std::vector<tgCont> chain;
    double d;
    bool told;
  };
  const Case cases[] = {
      {"chamfered corner", {Line(0, 20, 0, 1), Line(0, 1, 1, 0), Line(1, 0, 20, 0)}, 3, false},
      {"rounded corner", {Line(0, 20, 0, 1), Arc(1, 1, 1, kPi, 1.5 * kPi, true), Line(1, 0, 20, 0)}, 3, false},
      {"small steps", Steps(), 8, false},
      {"small steps below", Steps(), -8, false},
      {"notch of two walls", {Line(0, 10, 10, 10), Line(10, 10, 12, 0), Line(12, 0, 14, 10), Line(14, 10, 24, 10)},
       3, false},
      {"notch of three walls", {Line(0, 10, 10, 10), Line(10, 10, 11, 0), Line(11, 0, 13, 0), Line(13, 0, 14, 10),
                                Line(14, 10, 24, 10)},
       3, true},
      {"slot with a round floor", {Line(-10, 10, 0, 10), Line(0, 10, 0, 2), Arc(2, 2, 2, kPi, 2 * kPi, true),
                                   Line(4, 2, 4, 10), Line(4, 10, 14, 10)},
       3, true},
      {"slot between rounded edges", {Line(-10, 10, -1, 10), Arc(-1, 9, 1, 0, 0.5 * kPi, false), Line(0, 9, 0, 0),
                                      Line(0, 0, 4, 0), Line(4, 0, 4, 9), Arc(5, 9, 1, 0.5 * kPi, kPi, false),
                                      Line(5, 10, 14, 10)},
       3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tgCont> path;
    EXPECT_EQ(Told(c.chain, c.d, path), c.told);
    if (c.told || path.empty()) continue;
    const OpenPathReport report = testing::CheckOpenPath(Pieces(c.chain), Pieces(path));
    ASSERT_GT(report.Points, 100u);
    EXPECT_GE(report.Nearest, std::fabs(c.d) - 0.002) << report.NearestAt;
    EXPECT_FALSE(report.Crosses) << report.CrossingAt;
  }
}

// The refusal is told with the offset's message, once.
TEST(OpenChainOffsetMessages, ARefusalShowsTheOffsetFailure) {
  platform::HeadlessResponder().shown.clear();
  std::vector<tgCont> u = U();
  EXPECT_FALSE(OffsetOpenChain(u, 6));
  ASSERT_EQ(platform::HeadlessResponder().shown.size(), 1u);
  EXPECT_NE(platform::HeadlessResponder().shown[0].text.find(platform::Jp("輪郭オフセットに失敗しました。")),
            std::string::npos);
}

// The check itself finds what the earlier neighbour-only joining did: the
// U offset by 6 ran at x = 6 (4 from the far wall) with its bottom reversed,
// and the hairpin's offsets crossed.
TEST(OpenPathCheck, FindsAGougeAndACrossing) {
  const std::vector<PathPiece> u = Pieces(U());
  const std::vector<PathPiece> gouging = {{false, 6, 20, 6, 6}, {false, 6, 6, 4, 6}, {false, 4, 6, 4, 20}};
  const OpenPathReport g = testing::CheckOpenPath(u, gouging);
  EXPECT_NEAR(g.Nearest, 4, 1e-9);
  const std::vector<PathPiece> crossing = {{false, 3, 20, 3, 2}, {false, 3, 2, 1, 2}, {false, 1, 2, 1, 0.5},
                                           {false, 1, 0.5, 3.5, 0.5}};
  EXPECT_FALSE(testing::CheckOpenPath(u, crossing).Crosses);
  const std::vector<PathPiece> crossed = {{false, 3, 20, 3, 2}, {false, 3, 2, 1, 2}, {false, 1, 2, 1, 1},
                                          {false, 1, 1, 4, 4}};
  EXPECT_TRUE(testing::CheckOpenPath(u, crossed).Crosses);
  // An arc piece: a quarter circle about the chain's corner keeps 2 from it.
  const std::vector<PathPiece> corner = {{false, 0, 0, 10, 0}};
  const std::vector<PathPiece> round = {{true, 10, 2, 12, 0, 10, 0, false}};
  const OpenPathReport a = testing::CheckOpenPath(corner, round);
  EXPECT_NEAR(a.Nearest, 2, 1e-9);
  EXPECT_NEAR(a.Farthest, 2, 1e-9);
  EXPECT_TRUE(a.StartsLeft);
}

}  // namespace
}  // namespace qz
