// The milling generators' shared steps, written without a window.
#include "cam/mill/mill_contour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/nc_backplot_test_support.h"
#include "commands/contour/machining_side.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"

namespace qz {
namespace {

// The job, the post, the milling values and the tool side are the program
// run's own: a test leaves them as it found them.
class MillGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    MillPostImage() = MakeDefaultMillPost();
    MillCamState& cam = MillCam();
    cam.ToolNumber = 10;
    cam.ToolIndex = 9;
    cam.ToolDiameter = 10;
    cam.Material = 0;
    cam.Info = MillInfoValues{"10", 3, 0, 0, 5, -5, 1, 100};
    CamJob().Stages.clear();
  }
  void TearDown() override {
    MillPostImage() = post_;
    MillCam() = cam_;
    CamJob() = job_;
    CamToLeft = toLeft_;
  }
  // The lines of the last stage from its first plunge to the depth of
  // `depth` up to the return to A (50, -20), without the stage prefix.
  static std::vector<std::string> PassAtDepth(const std::string& depth) {
    std::vector<std::string> lines;
    for (const std::string& l : CamJob().Stages.back().Lines) lines.push_back(l.substr(5));
    const auto from = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.rfind("$G01Z" + depth, 0) == 0; });
    const auto to = std::find_if(from, lines.end(),
                                 [](const std::string& l) { return l.find("X50.0Y-20.0") != std::string::npos; });
    if (to == lines.end()) return {};
    return std::vector<std::string>(from, to + 1);
  }
  // The 100 x 50 rectangle split at the foot of A (50, -20) and offset 5
  // outwards: it starts at S (50, -5).
  static std::vector<tgCont> Rectangle() {
    const double corners[5][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}};
    std::vector<tgCont> path(4);
    for (std::size_t i = 0; i < path.size(); ++i) {
      path[i].Kind = 1;
      path[i].G[0] = corners[i][0];
      path[i].G[1] = corners[i][1];
      path[i].G[2] = corners[i + 1][0];
      path[i].G[3] = corners[i + 1][1];
    }
    SplitContourAtPoint(path, 50, -20);
    EXPECT_TRUE(OffsetClosedContour(path, 5, false));
    return path;
  }

 private:
  MillPost post_ = MillPostImage();
  MillCamState cam_ = MillCam();
  CamJobState job_ = CamJob();
  bool toLeft_ = CamToLeft;
};

// A Z level of no offset cuts the very pass a closed contour's last pass
// cuts: the same lead-in and lead-out, line or arcs, on either side, with
// I and J or with R.
TEST_F(MillGenerator, AZLevelLeadsInAndOutLikeAContourPass) {
  TMDIChild w;
  const std::vector<tgCont> path = Rectangle();
  double sx = 0, sy = 0, u = 0;
  ContourElementEnds(path.front(), sx, sy, u, u);
  for (const bool rOut : {false, true})
    for (const bool toLeft : {false, true})
      for (const MillApproach approach : {MillApproach::kLine, MillApproach::kArcIn, MillApproach::kArcInOut}) {
        SCOPED_TRACE(::testing::Message() << "R " << rOut << " left " << toLeft << " approach "
                                          << static_cast<int>(approach));
        MillPostImage().SetU8(3052, rOut ? 1 : 0);
        MillCam().Approach = approach;
        CamToLeft = toLeft;
        AddCamStage(w);
        EXPECT_TRUE(GenerateMillContourPath(w, path, 50, -20, sx, sy, false));
        const std::vector<std::string> contour = PassAtDepth("-5.0");
        AddCamStage(w);
        std::vector<tgCont> level = path;
        EXPECT_TRUE(GenerateZLevelPath(w, level, {tgHole{0, 0, -5, 0}}, 50, -20));
        const std::vector<std::string> zlevel = PassAtDepth("-5.0");
        ASSERT_GT(contour.size(), 6u);
        EXPECT_EQ(zlevel, contour);
        if (approach == MillApproach::kArcInOut && !toLeft && !rOut) {
          // The tool right of the path turns clockwise round P1 = (50, -16.25).
          EXPECT_EQ(zlevel[2], "$G02X50.0Y-5.0I5.625J-9.743");
          EXPECT_EQ(zlevel[zlevel.size() - 2], "$G02X55.625Y-6.507I0.0J-11.25");
        }
      }
}

// An empty arc at the end of the offset path, its angles kept a whole turn
// apart (so the offset and the split at A left the inner contour of a site
// plan's stone, D20 in a 20.5 mm gap): written, its end equal to its start
// made a whole circle that cut through the contour. It is left out; the
// real corner arcs are still written.
TEST_F(MillGenerator, AnEmptyArcKeptAWholeTurnApartIsNotCutAsACircle) {
  TMDIChild w;
  std::vector<tgCont> path = Rectangle();
  double sx = 0, sy = 0, u = 0;
  ContourElementEnds(path.front(), sx, sy, u, u);
  tgCont rest;
  rest.Kind = 2;
  rest.G[0] = sx;
  rest.G[1] = sy - 5;
  rest.G[2] = 5;
  rest.G[3] = kPi / 2;
  rest.G[4] = kPi / 2 + 2 * kPi;
  path.push_back(rest);
  AddCamStage(w);
  ASSERT_TRUE(GenerateMillContourPath(w, path, 50, -20, sx, sy, false));
  testing_support::Backplot plot;
  std::vector<std::string> program;
  for (const std::string& l : CamJob().Stages.back().Lines)
    if (l.size() > 6 && l[5] != 'T') program.push_back(l.substr(6));
  plot.Run(program);
  int arcs = 0;
  for (const testing_support::PlotMove& m : plot.Moves) {
    if (m.G != 2 && m.G != 3) continue;
    ++arcs;
    EXPECT_GT(std::hypot(m.X2 - m.X1, m.Y2 - m.Y1), 0.001) << "a whole circle about " << m.Cx << ", " << m.Cy;
  }
  EXPECT_EQ(arcs, 4);  // the rectangle's four round corners
}

// Every generator that cuts depth passes stops after 1001 of them with one
// message, still closing the stage and leaving the tool at its end.
TEST_F(MillGenerator, EveryGeneratorStopsAt1001PassesAndClosesTheStage) {
  TMDIChild w;
  const std::vector<tgCont> path = Rectangle();
  double sx = 0, sy = 0, ex = 0, ey = 0, u = 0;
  ContourElementEnds(path.front(), sx, sy, u, u);
  ContourElementEnds(path.back(), u, u, ex, ey);
  MillCam().Info.ZStep = 0.001;
  struct Case {
    const char* name;
    std::function<std::optional<bool>()> generate;  // what the generator answers, if anything
    double toolX, toolY;
  };
  const std::vector<Case> cases = {
      {"contour", [&] { return GenerateMillContourPath(w, path, 50, -20, sx, sy, false); }, 50, -20},
      {"open contour", [&] { return GenerateMillOpenContourPath(w, path, 50, -20, 60, -20); }, 60, -20},
      {"compensated open contour", [&] { return GenerateMillOpenContourCompPath(w, path, 50, -20, 60, -20); }, 60,
       -20},
      {"line", [&] { return GenerateMillLinePath(w, path, false); }, ex, ey},
      {"points",
       [&] {
         CamJob().Holes = {tgHole{0, 0, 0, 0}, tgHole{1, 10, 0, 0}, tgHole{0, 10, 10, 0}};
         GenerateMillPointsPath(w);
         return std::nullopt;
       },
       10, 10},
      {"pocket-out circle",
       [&] {
         EXPECT_TRUE(GenerateOikomiCirclePath(w, 0, 0, 30, 0, 0));  // the rings were all cut
         return std::nullopt;
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::HeadlessResponder().shown.clear();
    AddCamStage(w);
    const std::optional<bool> complete = c.generate();
    if (complete) {
      EXPECT_FALSE(*complete);
    }
    int plunges = 0;
    const std::vector<std::string>& lines = CamJob().Stages.back().Lines;
    for (const std::string& l : lines) plunges += l.compare(5, 5, "$G01Z") == 0;
    EXPECT_EQ(plunges, 1001);
    EXPECT_EQ(platform::HeadlessResponder().shown.size(), 1u);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3].substr(5), "$G00Z100.0");
    EXPECT_NEAR(CamJob().ToolX, c.toolX, 1e-9);
    EXPECT_NEAR(CamJob().ToolY, c.toolY, 1e-9);
  }
}

}  // namespace
}  // namespace qz
