// The traced point list: straight runs while appending, short chains,
// joining, and a picture made here (a disc and a rectangle on white) traced
// through the tracing dialog's preparation into arcs of the disc's radius.
#include "commands/tools/traced_points.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/document_test_fixture.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

using qz::testing::kPi;

GreyPicture White(int w, int h) { return {w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 255)}; }
void Black(GreyPicture& p, int x, int y) { p.Pixels[static_cast<std::size_t>(y) * p.Width + x] = 0; }

TEST(TracedPoints, StraightRunsKeepTheirEnds) {
  // A horizontal run keeps its first and its last two points.
  PNTs run = PNTs::TraceOnly(White(1, 1));
  for (int x = 0; x < 6; ++x) run.Append(x, 3);
  ASSERT_EQ(run.Count(), 3);
  EXPECT_EQ(run[0].X, 0);
  EXPECT_EQ(run[1].X, 4);
  EXPECT_EQ(run[2].X, 5);
  // A diagonal run keeps its first and last point.
  PNTs diag = PNTs::TraceOnly(White(1, 1));
  for (int x = 0; x < 5; ++x) diag.Append(x, x);
  ASSERT_EQ(diag.Count(), 2);
  EXPECT_EQ(diag[1].X, 4);
}

TEST(TracedPoints, IsolatedPixelAndTinyPictures) {
  GreyPicture p = White(5, 5);
  Black(p, 2, 2);
  const PNTs one = PNTs::TraceOnly(p);
  ASSERT_EQ(one.Count(), 1);
  EXPECT_EQ(one[0].Kind, kTraceChainEnd);
  EXPECT_EQ(PNTs(p).Count(), 1) << "a one-point chain survives the passes";
  GreyPicture tiny = White(2, 2);
  tiny.Pixels.assign(4, 0);
  EXPECT_EQ(PNTs(tiny).Count(), 0) << "no interior pixel";
  EXPECT_EQ(PNTs(GreyPicture{}).Count(), 0);
}

TEST(TracedPoints, ChainsOfFourPointsStayAndShorterOnesGo) {
  PNTs p = PNTs::TraceOnly(White(1, 1));
  auto chain = [&](std::initializer_list<std::pair<double, double>> pts) {
    for (auto [x, y] : pts) p.Points().push_back({x, y, kTraceVertex});
    p.CloseChain();
  };
  chain({{0, 0}, {5, 1}, {9, 7}, {2, 9}});    // four points
  chain({{20, 0}, {25, 1}, {29, 7}});         // three
  chain({{40, 0}});                           // one
  p.DropShortChains();
  ASSERT_EQ(p.Count(), 5);
  EXPECT_EQ(p[4].X, 40);
}

TEST(TracedPoints, ALaterChainStartingNearAnEarlierStartIsReversedInFront) {
  PNTs p = PNTs::TraceOnly(White(1, 1));
  for (auto [x, y] : {std::pair{10.0, 0.0}, {20.0, 0.0}, {30.0, 5.0}}) p.Points().push_back({x, y, kTraceVertex});
  p.CloseChain();
  for (auto [x, y] : {std::pair{11.0, 1.0}, {0.0, 8.0}, {-5.0, 9.0}}) p.Points().push_back({x, y, kTraceVertex});
  p.CloseChain();
  p.JoinChains();
  ASSERT_EQ(p.Count(), 6);
  const double want[] = {-5, 0, 11, 10, 20, 30};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p[i].X, want[i]) << i;
  EXPECT_EQ(p[2].Kind, kTraceVertex) << "the joined chain runs on into the earlier one";
  EXPECT_EQ(p[5].Kind, kTraceChainEnd);
}

class TraceDrawing : public DocumentTest {};

TEST_F(TraceDrawing, ADiscTracesToArcsOfItsRadius) {
  // A filled disc of radius 30 about (60, 80) and a filled rectangle.
  GreyPicture pic = White(200, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x)
      if ((x - 60) * (x - 60) + (y - 80) * (y - 80) <= 900 || (x >= 120 && x <= 180 && y >= 40 && y <= 120))
        Black(pic, x, y);
  ExtractContours(pic, 64);
  HollowRegions(pic);
  PNTs traced(pic);
  ASSERT_GT(traced.Count(), 8);
  // The traced points about the disc (all but arc centres) lie on a circle
  // of its radius: a least-squares circle x^2 + y^2 + a x + b y + c = 0.
  double m[3][4] = {};
  int near = 0;
  for (int i = 0; i < traced.Count(); ++i) {
    const TracePoint& t = traced[i];
    if (t.Kind == kTraceCentre || std::hypot(t.X - 60, t.Y - 80) > 45) continue;
    const double row[4] = {t.X, t.Y, 1, -(t.X * t.X + t.Y * t.Y)};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] += row[r] * row[c];
    ++near;
  }
  ASSERT_GE(near, 20);
  for (int col = 0; col < 3; ++col)  // Gauss-Jordan on the normal equations
    for (int r = 0; r < 3; ++r) {
      if (r == col) continue;
      const double f = m[r][col] / m[col][col];
      for (int c = 0; c < 4; ++c) m[r][c] -= f * m[col][c];
    }
  const double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], c = m[2][3] / m[2][2];
  const double cx = -a / 2, cy = -b / 2, radius = std::sqrt(cx * cx + cy * cy - c);
  EXPECT_NEAR(radius, 30, 1.0);
  EXPECT_NEAR(cx, 60, 1.0);
  EXPECT_NEAR(cy, 80, 1.0);

  TMDIChild& doc = *child_;
  const int added = traced.SendToDrawing(doc, 0);
  EXPECT_EQ(added, doc.ElementCount);
  // Arcs and circles about the disc's centre: (6.0, 16 - 8.0) in drawing units.
  int round = 0;
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (e.Kind != EK_CIRCLE && e.Kind != EK_ARC) continue;
    if (std::hypot(e.Arc.Cx - 6.0, e.Arc.Cy - 8.0) > 0.3) continue;
    ++round;
    EXPECT_NEAR(e.Arc.R * 10, 30, 1.0) << "radius in pixels";
  }
  EXPECT_GE(round, 1) << "the disc comes out as arcs or a circle";
  // The rectangle's sides come out as lines along its edges.
  int sides = 0;
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (e.Kind == EK_LINE && std::fabs(e.Line.X1 - e.Line.X2) > 4) ++sides;
  }
  EXPECT_GE(sides, 2);
}

// A filled disc of radius 150 about (cx, cy), by coverage of 4 x 4 samples
// per pixel when anti-aliased, else by the pixel's centre; with a filled
// rectangle clear of it when the picture is wide enough.
GreyPicture DiscPicture(int w, int h, double cx, double cy, bool antiAliased) {
  GreyPicture p = White(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double cover = 0;
      if (antiAliased) {
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) cover += std::hypot(x + (sx + 0.5) / 4 - cx, y + (sy + 0.5) / 4 - cy) <= 150;
        cover /= 16;
      } else {
        cover = std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= 150;
      }
      if (w > 600 && x >= w - 150 && x < w - 50 && y >= 50 && y < 200) cover = 1;
      p.Pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(255 * (1 - cover));
    }
  return p;
}

// The disc comes out once round: the arcs and lines about its centre run
// along its outline and together turn a whole turn (arcs that overlap, or a
// second ring, turn more).
TEST_F(TraceDrawing, AFilledDiscComesOutOnceRoundItsOutline) {
  const struct {
    const char* name;
    int w, h;
    double cx, cy;
    bool antiAliased;
  } cases[] = {{"plain", 400, 400, 200, 200, false},
               {"anti-aliased", 400, 400, 200, 200, true},
               {"beside a rectangle", 700, 450, 200, 220, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyPicture pic = DiscPicture(c.w, c.h, c.cx, c.cy, c.antiAliased);
    ExtractContours(pic, 64);
    HollowRegions(pic);
    PNTs traced(pic);
    TMDIChild& doc = *child_;
    const int first = doc.ElementCount;
    traced.SendToDrawing(doc, 0);
    // Drawing units are tenths of a pixel, y upwards.
    const double ox = c.cx / 10, oy = (c.h - c.cy) / 10;
    auto off = [&](double x, double y) { return std::fabs(std::hypot(x - ox, y - oy) * 10 - 150); };
    // The turn about the disc's centre from one point to the next.
    auto turnOf = [&](double x1, double y1, double x2, double y2) {
      return std::fabs(std::remainder(std::atan2(y2 - oy, x2 - ox) - std::atan2(y1 - oy, x1 - ox), 2 * kPi));
    };
    double turn = 0;
    int pieces = 0;
    std::vector<std::pair<double, double>> ends;
    for (std::int32_t i = first; i < doc.ElementCount; ++i) {
      const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
      std::vector<std::pair<double, double>> along;  // the element's ends, and for an arc points between
      if (e.Kind == EK_LINE) {
        along = {{e.Line.X1, e.Line.Y1}, {e.Line.X2, e.Line.Y2}};
        if (c.w > 600 && along[0].first * 10 >= c.w - 151 && along[1].first * 10 >= c.w - 151)
          continue;  // the rectangle's sides
      } else if (e.Kind == EK_ARC || e.Kind == EK_CIRCLE) {
        double sweep = std::fmod(e.Arc.EndAngle - e.Arc.StartAngle, 2 * kPi);
        if (sweep <= 0) sweep += 2 * kPi;
        for (int k = 0; k <= 8; ++k) {
          const double a = e.Arc.StartAngle + sweep * k / 8;
          along.emplace_back(e.Arc.Cx + e.Arc.R * std::cos(a), e.Arc.Cy + e.Arc.R * std::sin(a));
        }
      } else {
        continue;
      }
      ++pieces;
      for (std::size_t k = 0; k < along.size(); ++k) {
        EXPECT_LT(off(along[k].first, along[k].second), 1.5) << i;
        if (k > 0) turn += turnOf(along[k - 1].first, along[k - 1].second, along[k].first, along[k].second);
      }
      if (e.Kind != EK_CIRCLE) {
        ends.push_back(along.front());
        ends.push_back(along.back());
      }
    }
    // One closed run: every end meets another piece's end.
    for (std::size_t k = 0; k < ends.size(); ++k) {
      int met = 0;
      for (std::size_t m = 0; m < ends.size(); ++m)
        met += m / 2 != k / 2 && std::hypot(ends[k].first - ends[m].first, ends[k].second - ends[m].second) < 1e-6;
      EXPECT_EQ(met, 1) << "end " << k;
    }
    EXPECT_GE(pieces, 1);
    EXPECT_NEAR(turn * 180 / kPi, 360, 1.0);
  }
}

}  // namespace
}  // namespace qz
