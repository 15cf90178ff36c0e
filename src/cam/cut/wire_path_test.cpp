// Wire cuts as data: the taper, coreless and there-and-back cuts computed
// from their inputs alone (no window, no job, no canvas), written by the
// wire-cut writer through the shipped post and read back by the tests'
// wire-EDM reading, which applies the wire offset and the upper guide's U
// and V itself; the display derived from the same path is checked against
// the shapes, and drawn by the repaint once it is a listed stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_path_writer.h"
#include "cam/cut/cut_post.h"
#include "cam/cut/wire_backplot_test_support.h"
#include "cam/mill/pocket_family_test_support.h"
#include "cam/tool_path.h"
#include "document/mdi_child.h"
#include "platform/recording_canvas.h"
#include "render/render_state.h"
#include "render/view_transform.h"

namespace qz {
namespace {

using namespace pocket_family;

// The path written through the shipped post (with the offset number 1 and
// no A word) in the post's number format about the origin 0.
std::vector<std::string> Written(const CutPathResult& r) {
  const CutPost post = MakeDefaultCutPost();
  NcSettings nc;
  nc.Format = post.Format();
  return CutPathLines(r.Path, r.Wire, post, CutWords{1, false, 0}, nc);
}

// Distance of (x, y) inside the rectangle from its nearest edge (negative
// outside).
double Inside(double x, double y, double x0, double y0, double x1, double y1) {
  return std::min({x - x0, x1 - x, y - y0, y1 - y});
}

// The end point of a display segment (line or arc by its angles).
void SegmentEnd(const tgClData& s, double& x, double& y) {
  if (s.Type == 2 || s.Type == 3) {
    const double a = s.Type == 3 ? s.V[4] : s.V[3];
    x = s.V[0] + s.V[2] * std::cos(a);
    y = s.V[1] + s.V[2] * std::sin(a);
  } else {
    x = s.V[2];
    y = s.V[3];
  }
}

// A die tapered inwards: the lower shape a plate of 40 x 30, the upper one
// 1 mm inside it all round, cut from a start hole in the plate. The reading
// finds the wire offset on the inside of the lower shape, every upper end
// of the wire (lower end plus U, V) on the upper shape, one stop, and the
// upper guide back over the lower one where the offset goes off.
TEST(WirePathData, ATaperCutIsComputedWithoutAWindowThenWrittenAndDrawn) {
  const double ax = 20, ay = 8, offset = 0.125;
  CutTaperInput in;
  in.Lower = Entries(Rect(0, 0, 40, 30));
  in.Upper = Entries(Rect(1, 1, 39, 29));
  SplitContourAtPoint(in.Lower, ax, ay);
  SplitContourAtPoint(in.Upper, ax, ay);
  in.Ax = ax, in.Ay = ay;
  in.G41 = true;
  in.StopLength = 2;
  in.ToolX = -10, in.ToolY = -10;
  const CutPathResult r = ComputeCutTaperPath(in);
  ASSERT_FALSE(r.Refused);
  EXPECT_NEAR(r.Length, 140 + 2 * 8, 1e-9);  // the lower shape, in and out
  EXPECT_EQ(r.EndX, ax);
  EXPECT_EQ(r.EndY, ay);

  const std::vector<std::string> program = Written(r);
  testing_support::WireBackplot plot;
  plot.Run(program, offset);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(plot.Stops.size(), 1u);
  int along = 0;
  for (std::size_t k = 0; k < plot.Wire.size(); ++k) {
    if (plot.WireSide[k] != 2) continue;
    ++along;
    EXPECT_NEAR(Inside(plot.Wire[k].X2, plot.Wire[k].Y2, 0, 0, 40, 30), offset, 0.001);
  }
  EXPECT_GE(along, 5);
  int upper = 0;
  for (const testing_support::PlotMove& m : plot.Plot.Moves) {
    if (m.G == 0) continue;
    const std::string& line = program[static_cast<std::size_t>(m.Line)];
    const auto [u, v] = plot.UV[static_cast<std::size_t>(m.Line)];
    if (line.rfind("G40", 0) == 0) {  // the offset switched off: the wire upright at the start hole
      EXPECT_EQ(u, 0);
      EXPECT_EQ(v, 0);
      continue;
    }
    ++upper;
    EXPECT_NEAR(Inside(m.X2 + u, m.Y2 + v, 1, 1, 39, 29), 0, 0.001) << line;
  }
  EXPECT_EQ(upper, 7);  // the approach and the six entries (the first split at the foot, one at the stop)

  // The display: the rapid from where the wire stood, the start hole, the
  // approach, then the lower shape and the upper one in its own pen.
  const std::vector<tgClData> segments = ToolPathSegments(r.Path);
  ASSERT_EQ(segments.size(), 3u + 5 + 5);
  EXPECT_EQ(segments[0].Type, 0);
  EXPECT_EQ(segments[0].V[0], -10);
  EXPECT_EQ(segments[1].Type, 20);
  EXPECT_EQ(segments[1].V[0], ax);
  for (std::size_t k = 3; k < segments.size(); ++k) {
    const bool isUpper = k >= 8;
    EXPECT_EQ(segments[k].Pen, isUpper ? 13 : 12);
    double x = 0, y = 0;
    SegmentEnd(segments[k], x, y);
    EXPECT_NEAR(isUpper ? Inside(x, y, 1, 1, 39, 29) : Inside(x, y, 0, 0, 40, 30), 0, 1e-9);
  }

  // Drawn by the repaint of a window once the path is a listed stage.
  const CamJobState job = CamJob();
  TMDIChild window;
  platform::RecordingCanvas canvas(1000, 800);
  ScreenRenderer renderer(window, canvas);
  SetClientArea(window, 1000, 800, false);
  window.Scale = 0.1;
  window.ViewOffset = {0, 0};
  CamJob() = CamJobState{};
  CamJob().Stages.emplace_back();
  CamJob().Stages.back().Segments = segments;
  CamJob().GridRows = {0};
  const std::size_t before = canvas.Calls().size();
  DrawCamStages(window);
  EXPECT_GT(canvas.Calls().size(), before + segments.size());
  CamJob() = job;

  // Shapes of other entries are refused with nothing to cut.
  in.Upper.pop_back();
  const CutPathResult refused = ComputeCutTaperPath(in);
  EXPECT_TRUE(refused.Refused);
  EXPECT_TRUE(refused.Path.Moves.empty());
}

// A coreless cut of a pocket of 6 x 4 at a pitch of 0.2, no more than the
// wire's width: by the reading, the wire sweeps every point of the pocket
// a round wire can reach (all but the corners' fillets of its offset), so
// nothing of the inside is left, and never comes nearer the wall than its
// offset. From outside the pocket it is refused.
TEST(WirePathData, ACorelessCutLeavesNoCoreAndSparesTheWall) {
  const double offset = 0.125;
  CutCorelessInput in;
  in.Contour = Entries(Rect(0, 0, 6, 4));
  in.Ax = 3, in.Ay = 2;
  SplitContourAtPoint(in.Contour, in.Ax, in.Ay);
  in.Pitch = 0.2;
  in.WireOffset = offset;
  const CutPathResult r = ComputeCutCorelessPath(in);
  ASSERT_FALSE(r.Refused);

  testing_support::WireBackplot plot;
  plot.Run(Written(r), offset);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  std::vector<testing_support::PlotMove> cut;
  for (std::size_t k = 0; k < plot.Wire.size(); ++k) {
    const testing_support::PlotMove& m = plot.Wire[k];
    if (m.G == 0) continue;
    cut.push_back(m);
    EXPECT_GE(Inside(m.X2, m.Y2, 0, 0, 6, 4), offset - 0.001) << "the wire cuts into the wall at " << m.X2 << ", "
                                                                << m.Y2;
  }
  // The wire's reach (its offset) about a move; arcs by their points.
  const auto reach = [](const testing_support::PlotMove& m, double x, double y) {
    if (m.G <= 1) {
      const double dx = m.X2 - m.X1, dy = m.Y2 - m.Y1, l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((x - m.X1) * dx + (y - m.Y1) * dy) / l2, 0.0, 1.0) : 0;
      return std::hypot(x - m.X1 - t * dx, y - m.Y1 - t * dy);
    }
    const double r = std::hypot(m.X1 - m.Cx, m.Y1 - m.Cy);
    return std::fabs(std::hypot(x - m.Cx, y - m.Cy) - r);  // the arcs here are short corners
  };
  int left = 0, sampled = 0;
  for (double x = 0.01; x < 6; x += 0.07)
    for (double y = 0.01; y < 4; y += 0.07) {
      // Reachable: within the offset of the rectangle the wire centre may run in.
      const double dx = std::max({offset - x, 0.0, x - (6 - offset)}), dy = std::max({offset - y, 0.0, y - (4 - offset)});
      if (std::hypot(dx, dy) > offset - 0.001) continue;
      ++sampled;
      double best = 1e300;
      for (const auto& m : cut) best = std::min(best, reach(m, x, y));
      left += best > offset + 1e-6;
    }
  EXPECT_GT(sampled, 4500);
  EXPECT_EQ(left, 0) << "points of the pocket the wire does not reach";

  in.Ax = 8;
  const CutPathResult outside = ComputeCutCorelessPath(in);
  EXPECT_TRUE(outside.Refused);
  EXPECT_EQ(outside.Length, -1);
  EXPECT_TRUE(outside.Path.Moves.empty());
}

// Coreless loops the control can offset: a pocket of 6 x 4 with corners
// of R1.1 at a pitch of 0.2 has loops whose corner arcs shrink to R0.1,
// under the wire offset of 0.125. With the wire on their hollow side the
// control's compensated radius would be below 0 (it stops, or runs the
// wire round the wrong arc): no programmed arc there is that small, the
// reading finds every offset block meeting the next, and the wire stays
// the offset away from the wall.
TEST(WirePathData, ACorelessCutProgramsNoLoopTheWireCannotFollow) {
  const double offset = 0.125, r = 1.1;
  CutCorelessInput in;
  in.Contour = Entries(RoundedRect(0, 0, 6, 4, r));
  in.Ax = 3, in.Ay = 2;
  SplitContourAtPoint(in.Contour, in.Ax, in.Ay);
  in.Pitch = 0.2;
  in.WireOffset = offset;
  const CutPathResult result = ComputeCutCorelessPath(in);
  ASSERT_FALSE(result.Refused);
  const std::vector<std::string> program = Written(result);
  testing_support::WireBackplot plot;
  plot.Run(program, offset);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  int arcs = 0;
  for (const testing_support::PlotMove& m : plot.Plot.Moves) {
    // Counter-clockwise under G41: the wire on the centre's side.
    if (m.G != 3) continue;
    ++arcs;
    EXPECT_GT(std::hypot(m.X1 - m.Cx, m.Y1 - m.Cy), offset + 1e-4) << program[static_cast<std::size_t>(m.Line)];
  }
  EXPECT_GT(arcs, 20);
  // Distance from the wall of the rounded pocket, inside it.
  const auto wall = [&](double x, double y) {
    const double cx = std::clamp(x, r, 6 - r), cy = std::clamp(y, r, 4 - r);
    if (cx != x && cy != y) return r - std::hypot(x - cx, y - cy);
    return std::min({x, 6 - x, y, 4 - y});
  };
  int sampled = 0;
  for (std::size_t k = 0; k < plot.Wire.size(); ++k) {
    if (plot.WireSide[k] != 2) continue;
    for (const auto& [x, y] : testing_support::Backplot::Sample(plot.Wire[k], 0.02)) {
      ASSERT_GE(wall(x, y), offset - 0.001) << "the wire cuts into the wall at " << x << ", " << y;
      ++sampled;
    }
  }
  EXPECT_GT(sampled, 1000);
}

// An open chain cut there and back: the offset code turns with the travel,
// so the wire stays on the same side of the chain both ways (by the
// reading, which follows the G41/G42 change), and leaves at the start
// hole.
TEST(WirePathData, AThereAndBackCutKeepsTheWireOnOneSide) {
  const double offset = 0.125;
  CutOpenInput in;
  in.Chain = Entries(Poly({{0, 0}, {20, 0}, {40, 0}}));
  in.Chain.pop_back();  // open: (0, 0) to (40, 0) in two entries
  in.Ax = -5, in.Ay = 5;
  in.Ex = 45, in.Ey = 5;
  in.G41 = true;
  for (const bool back : {false, true}) {
    in.Reciprocate = back;
    const CutPathResult r = ComputeCutOpenPath(in);
    EXPECT_EQ(r.EndX, back ? -5 : 45);
    EXPECT_NEAR(r.Length, std::hypot(5, 5) + 40 * (back ? 2 : 1) + std::hypot(5, 5), 1e-9);
    testing_support::WireBackplot plot;
    plot.Run(Written(r), offset);
    ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    int along = 0;
    double reachedX = 0, leftX = 40;
    for (std::size_t k = 0; k < plot.Wire.size(); ++k) {
      if (plot.WireSide[k] != 2) continue;
      ++along;
      EXPECT_NEAR(plot.Wire[k].Y1, offset, 1e-6);
      EXPECT_NEAR(plot.Wire[k].Y2, offset, 1e-6);
      reachedX = std::max(reachedX, plot.Wire[k].X2);
      leftX = std::min(leftX, plot.Wire[k].X2);
    }
    EXPECT_EQ(along, back ? 4 : 2);
    EXPECT_NEAR(reachedX, 40, 1e-6);
    if (back) {
      EXPECT_NEAR(leftX, 0, 1e-6);
    }
  }
}

// A die opening with corners rounded by R1.5875 (a 1/8" cutter's), cut
// from a start hole whose foot lies a hair along a corner's arc: the chain
// split there leaves a sliver of the arc, whose printed ends lie 0.001
// apart or at one point; a control would cut a whole circle through the
// die. No arc the reader takes for a whole circle is written.
TEST(WirePathData, AnArcSplitAHairFromItsEndIsNoWholeCircle) {
  const double r = 1.5875;
  int tried = 0;
  for (const double hair : {1e-7, 1e-5, 1e-4, 3e-4, 6e-4}) {
    SCOPED_TRACE(hair);
    // The chain from the bottom right corner's arc on.
    std::vector<tgCont> chain = Entries(RoundedRect(0, 0, 40, 30, r));
    std::rotate(chain.begin(), chain.begin() + 1, chain.end());
    ASSERT_EQ(chain.front().Kind, 3);
    const double a = -kPi / 2 + hair;
    const double ax = chain.front().G[0] + (r - 1) * std::cos(a), ay = chain.front().G[1] + (r - 1) * std::sin(a);
    CutContourInput in;
    in.Contour = chain;
    SplitContourAtPoint(in.Contour, ax, ay);
    in.Ax = ax, in.Ay = ay;
    in.G41 = true;
    in.StopLength = 2;
    in.WireOffset = 0.125;
    const CutPathResult cut = ComputeCutContourPath(in);
    ASSERT_FALSE(cut.Refused);
    ++tried;
    const std::vector<std::string> program = Written(cut);
    testing_support::WireBackplot plot;
    plot.Run(program, 0.125);
    EXPECT_TRUE(plot.Plot.Errors.empty()) << plot.Plot.Errors.front();
  }
  EXPECT_EQ(tried, 5);
}

// A round die (a circle R10, the start hole 4 from its centre) is cut as
// one whole circle written by its centre alone (I and J, no end: an end
// the same as the start is what the tests' readers take for an arc a
// control cuts whole by mistake); the wire comes back to the start hole.
TEST(WirePathData, ARoundDieIsOneWholeCircleByItsCentre) {
  CutContourInput in;
  in.Contour = CircleChain(5, 7, 10, 9, 7, true);
  in.Ax = 9, in.Ay = 7;
  in.G41 = true;
  in.WireOffset = 0.125;
  const CutPathResult cut = ComputeCutContourPath(in);
  ASSERT_FALSE(cut.Refused);
  const std::vector<std::string> program = Written(cut);
  testing_support::WireBackplot plot;
  plot.Run(program, 0.125);
  EXPECT_TRUE(plot.Plot.Errors.empty()) << plot.Plot.Errors.front();
  const auto circle = std::find_if(program.begin(), program.end(), [](const std::string& l) {
    return l.find("G03") != std::string::npos || l.find("G02") != std::string::npos;
  });
  ASSERT_NE(circle, program.end());
  EXPECT_EQ(circle->find('X'), std::string::npos) << *circle;
  EXPECT_NE(circle->find("I-10.0J0.0"), std::string::npos) << *circle;
}

}  // namespace
}  // namespace qz
