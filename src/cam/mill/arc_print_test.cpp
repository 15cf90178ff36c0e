// Arcs as a control reads their printed words: no generator writes an arc
// whose printed end is its printed start again (within the last digit, a
// whole circle to a control) or whose radius prints below the last digit,
// at tools of any diameter (a 1/8" tool, D6.001, D16.001, D20.001, where
// the whole-millimetre tools round to no such arc). Every program is read
// by the tests' own NC readers (backplot, feed check, residual check),
// which tell such an arc as a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_corpus_test_support.h"
#include "cam/mill/mill_path_writer.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/nc_backplot_test_support.h"
#include "cam/mill/nc_feed_check_test_support.h"
#include "cam/mill/pocket_family_test_support.h"
#include "cam/nc_words.h"
#include "cam/tool_path.h"
#include "document/mdi_child.h"
#include "support/residual_check.h"

namespace qz {
namespace {

using mill_corpus::GeneratorRun;
using mill_corpus::GeneratorRuns;
using mill_corpus::Part;
using mill_corpus::Parts;
using mill_corpus::Slot;
using mill_corpus::SplitChain;
using pocket_family::CheckLoop;
using pocket_family::Entries;

constexpr double kHalfTurn = 3.141592653589793;

constexpr double kOddTools[] = {3.175, 6.001, 16.001, 20.001};

class ArcPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    MillPostImage() = MakeDefaultMillPost();
    ClearCamStages();
    SetCamMode(2);
    CamJob().Format = MillPostImage().Format();
    CamJob().OriginX = CamJob().OriginY = 0;
  }
  void TearDown() override {
    MillPostImage() = post_;
    MillCam() = cam_;
    CamJob() = job_;
    CamTab() = tab_;
  }
  // Tool slot 10 with the diameter `d`, two levels down to -4.
  static void Tool(double d) {
    MillCamState& cam = MillCam();
    cam.ToolNumber = 10;
    cam.ToolIndex = 9;
    cam.ToolDiameter = d;
    cam.Material = 0;
    cam.Approach = MillApproach::kArcInOut;
    cam.Info = MillInfoValues{"10", 3, 0, 0, 2, -4, d / 2, 154};
  }
  // The NC words of the last stage (the tool line left out).
  static std::vector<std::string> LastStage() {
    std::vector<std::string> program;
    for (const std::string& l : CamJob().Stages.back().Lines)
      if (l.size() > 6 && l[5] != 'T') program.push_back(l.substr(6));
    return program;
  }
  // The arc faults the backplot and the feed check find in the program.
  static std::string ArcFaults(const std::vector<std::string>& program) {
    std::string faults;
    testing_support::Backplot plot;
    plot.Run(program);
    for (const std::string& e : plot.Errors) faults += "backplot: " + e + "\n";
    const testing_support::FeedReport feeds = testing_support::CheckFeeds(program, 600, 154);
    for (const auto& f : feeds.Faults)
      if (f.What.find("arc") != std::string::npos) faults += "feeds: " + f.Block + ": " + f.What + "\n";
    return faults;
  }
  TMDIChild window_;

 private:
  MillPost post_ = MillPostImage();
  MillCamState cam_ = MillCam();
  CamJobState job_ = CamJob();
  CamTabHooks tab_ = CamTab();
};

// Closed contours, plain and compensated, outside and inside, of the
// corpus's parts and of two plates drawn to the thousandth, each started
// from A beside a line a tool diameter out, its foot a nanometre to 10 µm
// from either end of the line (a user's click beside a corner): the chain
// split there left a corner arc a fraction of a micrometre long whose
// ends printed 0.001 apart at these tools (`G03X5.587Y9.917I-1.588J0.0`
// from X5.588: a whole circle of the tool through the part).
TEST_F(ArcPrint, NoContourStartedBesideACornerWritesAnArcAControlCutsWhole) {
  std::vector<CheckLoop> walls;
  for (const Part& part : Parts()) walls.push_back(part.wall);
  walls.push_back({{4.0, 9.917, 0}, {31.403, 9.917, 0}, {33.5, 40.06, 0}, {4.0, 40.06, 0}});
  walls.push_back({{-12.5, -3.25, 0}, {20.125, -7.5, 0}, {26.0, 18.375, 0}, {-9.75, 22.0, 0}});
  int runs = 0, faulty = 0;
  for (const double d : kOddTools)
    for (const CheckLoop& wall : walls)
      for (std::size_t k = 0; k < wall.size(); ++k) {
        if (wall[k].bulge != 0) continue;
        // The loop from the line k on: the chain the search gives for a pick of it.
        CheckLoop loop;
        for (std::size_t j = 0; j < wall.size(); ++j) loop.push_back(wall[(k + j) % wall.size()]);
        const double len = std::hypot(loop[1].x - loop[0].x, loop[1].y - loop[0].y);
        const double ux = (loop[1].x - loop[0].x) / len, uy = (loop[1].y - loop[0].y) / len;
        for (const double eps : {1e-9, 1e-7, 1e-6, 1e-5, -1e-9, -1e-7, -1e-6, -1e-5})
          for (const bool inside : {false, true})
            for (const bool comp : {false, true}) {
              const double along = eps > 0 ? eps : len + eps, side = inside ? d : -d;
              const double ax = loop[0].x + ux * along - uy * side, ay = loop[0].y + uy * along + ux * side;
              Tool(d);
              std::vector<tgCont> path = SplitChain(loop, ax, ay);
              if (!comp && !OffsetClosedContour(path, d / 2, inside)) continue;
              double sx = 0, sy = 0, ex = 0, ey = 0;
              ContourElementEnds(path.front(), sx, sy, ex, ey);
              if (!ContourApproachClear(ContourPathInputOfJob(path, ax, ay, sx, sy, false, comp, inside))) continue;
              AddCamStage();
              if (comp) GenerateMillContourCompPath(path, ax, ay, sx, sy, false, inside);
              else GenerateMillContourPath(path, ax, ay, sx, sy, false, inside);
              ++runs;
              const std::string faults = ArcFaults(LastStage());
              if (!faults.empty() && ++faulty <= 3)
                ADD_FAILURE() << "D" << d << (comp ? " compensated" : "") << (inside ? " inside" : " outside")
                              << ", line " << k << ", foot " << eps << " from its end, A " << ax << ", " << ay
                              << "\n" << faults;
              ClearCamStages();
              SetCamMode(2);
            }
      }
  EXPECT_EQ(faulty, 0) << "of " << runs;
  EXPECT_GT(runs, 500);
}

// Every other generator of the MILL tab on the corpus (pocket-out, Z
// levels, open chains, line milling, the concentric pocket, the pockets
// of the parts in both styles) with the odd tools.
TEST_F(ArcPrint, NoGeneratorWritesAnArcAControlCutsWholeWithAToolOfAnyDiameter) {
  for (const double d : kOddTools) {
    for (const GeneratorRun& run : GeneratorRuns(d / 2)) {
      SCOPED_TRACE(::testing::Message() << run.name << ", D" << d);
      Tool(d);
      AddCamStage();
      if (!run.generate()) continue;  // refusals are the generators' own tests'
      const std::string faults = ArcFaults(LastStage());
      EXPECT_TRUE(faults.empty()) << faults;
    }
    for (const Part& part : Parts())
      for (const bool cp : {true, false}) {
        SCOPED_TRACE(::testing::Message() << part.name << " pocket, D" << d << (cp ? "" : ", zigzag"));
        Tool(d);
        PocketContour& pc = WorkContour2();
        pc.Entries.clear();
        pc.ChainStarts.clear();
        for (std::size_t k = 0; k <= part.islands.size(); ++k) {
          pc.ChainStarts.push_back(pc.Entries.size());
          const std::vector<tgCont> e = Entries(k == 0 ? part.wall : part.islands[k - 1]);
          pc.Entries.insert(pc.Entries.end(), e.begin(), e.end());
        }
        AddCamStage();
        double x = part.startX, y = part.startY;
        if (!GeneratePocketPath(x, y, cp)) continue;
        const std::string faults = ArcFaults(LastStage());
        EXPECT_TRUE(faults.empty()) << faults;
      }
    ClearCamStages();
    SetCamMode(2);
  }
}

// A slot, and a neck, whose round end is exactly the tool's radius: the
// pocket's tool centre turns about the end's centre on a radius of
// nothing (`G03 ... I0.0J0.0`, cut round a point), at every XY step and in
// both styles. The residual check reads every program.
TEST_F(ArcPrint, APocketWhoseRoundEndIsTheToolsRadiusWritesNoArcOfNoRadius) {
  struct Shape {
    const char* name;
    CheckLoop wall;
    double d;
  };
  // A keyhole: a head of R15 on a neck 6 wide ending in a half circle.
  const double y = -std::sqrt(15.0 * 15 - 3 * 3), sweep = 2 * kHalfTurn - 2 * std::asin(3.0 / 15);
  const Shape shapes[] = {{"slot 12 wide, D12", Slot(), 12},
                          {"slot 12 wide, D12 at four digits", Slot(), 12},
                          {"keyhole with a round-ended neck 6 wide, D6",
                           {{-3, -40, 1}, {3, -40, 0}, {3, y, std::tan(sweep / 4)}, {-3, y, 0}},
                           6}};
  int written = 0;
  for (const Shape& s : shapes)
    for (const double step : {0.25, 0.5, 0.8, 1.0})
      for (const bool cp : {true, false}) {
        SCOPED_TRACE(::testing::Message() << s.name << ", step " << step << " D" << (cp ? "" : ", zigzag"));
        Tool(s.d);
        MillCam().Info.XYStep = step * s.d;
        MillCam().Info.Thick = 0;
        const bool four = std::string(s.name).find("four") != std::string::npos;
        CamJob().Format = {true, four ? 4 : 3};
        PocketContour& pc = WorkContour2();
        pc.Entries = Entries(s.wall);
        pc.ChainStarts = {0};
        AddCamStage();
        double x = s.wall[0].x + 0.1, y0 = s.wall[0].y + s.d / 2 + 0.1;
        if (!GeneratePocketPath(x, y0, cp)) continue;
        ++written;
        const std::vector<std::string> program = LastStage();
        EXPECT_EQ(ArcFaults(program), "");
        testing_support::ResidualOptions o;
        o.tool_radius = s.d / 2;
        o.cut_z = -4;
        o.cell = 0.1;
        const testing_support::ResidualReport r = testing_support::CheckResidual(program, {s.wall, {}}, o);
        EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        EXPECT_LE(r.gouge, 0.01) << testing_support::DescribeResidual(r);
      }
  EXPECT_GT(written, 0);
}

// The writer's own reading of an arc: the case of the report (ends 0.001
// apart at the start's angle, a short arc: the straight move), the same
// arc at four digits (an arc still), an arc nearly round whose ends print
// as one point (a whole circle), and an arc of a radius below the digit.
TEST_F(ArcPrint, TheWriterWritesAnArcAsTheControlWouldCutIt) {
  const NcSettings three{{true, 3}, 0, 0, 54};
  const NcSettings four{{true, 4}, 0, 0, 54};
  const double r = 1.588, cx = 4.0, cy = 9.917;
  // 0.0006 rad of the tool's corner arc, clockwise.
  const double a = 0.0006;
  EXPECT_EQ(PrintedArc(cx + r, cy, cx + r * std::cos(a), cy + r * std::sin(a), cx, cy, true, a, three),
            NcArcPrint::kLine);
  EXPECT_EQ(PrintedArc(cx + r, cy, cx + r * std::cos(a), cy + r * std::sin(a), cx, cy, true, a, four),
            NcArcPrint::kLine);  // 0.001 mm long: a line at any number of digits
  EXPECT_EQ(PrintedArc(cx + r, cy, cx + r * std::cos(0.01), cy + r * std::sin(0.01), cx, cy, true, 0.01, three),
            NcArcPrint::kArc);
  EXPECT_EQ(PrintedArc(cx + r, cy, cx + r * std::cos(-a), cy + r * std::sin(-a), cx, cy, true, 2 * kHalfTurn - a, three),
            NcArcPrint::kWholeCircle);
  EXPECT_EQ(PrintedArc(1, 1, 1, 1, 1.0002, 1, true, kHalfTurn, three), NcArcPrint::kNothing);
  EXPECT_EQ(PrintedArc(1, 1, 1.0008, 1, 1.0004, 1, true, kHalfTurn, three), NcArcPrint::kLine);

  // Through the writer: a line with its feed, a whole circle in I and J.
  ToolPath path;
  ToolMove open;
  open.Kind = ToolMoveKind::kOpening;
  open.X = cx + r, open.Y = cy;
  path.Moves.push_back(open);
  ToolMove plunge;
  plunge.Kind = ToolMoveKind::kPlunge;
  plunge.Axes = kAxisZ;
  plunge.X = cx + r, plunge.Y = cy, plunge.Z = -2;
  path.Moves.push_back(plunge);
  ToolMove arc;
  arc.Kind = ToolMoveKind::kArc;
  arc.FromX = cx + r, arc.FromY = cy, arc.Cx = cx, arc.Cy = cy, arc.R = r, arc.Ccw = true;
  arc.X = cx + r * std::cos(a), arc.Y = cy + r * std::sin(a);
  path.Moves.push_back(arc);
  MillToolWords tool;
  tool.ToolIndex = 9;
  tool.T = "10";
  tool.ZFeed = 154;
  const std::vector<std::string> lines = MillPathLines(path, MillPostImage(), tool, three);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].substr(6), "G01Z-2.0F154") << lines.back();
  EXPECT_EQ(lines.back().substr(6), "X5.588Y9.918F" + std::to_string(MillPostImage().Feed(9, 0)));
  path.Moves.back().X = cx + r * std::cos(-a), path.Moves.back().Y = cy + r * std::sin(-a);
  const std::vector<std::string> round = MillPathLines(path, MillPostImage(), tool, three);
  EXPECT_EQ(round.back().substr(6), "G03I-1.588J0.0F" + std::to_string(MillPostImage().Feed(9, 0)));
}

}  // namespace
}  // namespace qz
