// Golden milling programs: a few whole stage texts per generator family
// (contours with and without compensation, the pockets of every strategy,
// Z levels, drilling cycles, open chains, line and mouse milling), kept as
// files in golden/ that a person can read. They say what the text is, line
// for line; whether it is right is the residual, feed and backplot tests'
// to say. QZ_UPDATE_REFERENCES=1 writes the files anew (for a change that
// means to alter the output; read the diff and say why in its commit).
//
// A golden file holds the stage lines as the generators write them: "10",
// the tool slot in three digits, the line's marker and the NC words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_corpus_test_support.h"
#include "cam/mill/mill_holes.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/nc_backplot_test_support.h"
#include "cam/mill/nc_feed_check_test_support.h"
#include "document/mdi_child.h"
#include "support/golden_text.h"

namespace qz {
namespace {

using namespace mill_corpus;

const std::filesystem::path kMillGolden = std::filesystem::path(QZ_SOURCE_DIR) / "src/cam/mill/golden";

class NcGolden : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    MillPostImage() = millPost_;
    MillCam() = cam_;
    CamJob() = job_;
    CamTab() = tab_;
    WorkContour2() = contour_;
  }
  // A new job under the shipped post, with the D10 end mill: 3 above the
  // top, down to -6 in steps of 2, a step-over of 6.
  static void Fresh() {
    MillPostImage() = MakeDefaultMillPost();
    CamJob() = CamJobState{};
    CamJob().Format = MillPostImage().Format();
    CamTab() = CamTabHooks{};
    MillCam() = MillCamState{};
    MillCamState& cam = MillCam();
    cam.ToolNumber = 10;
    cam.ToolIndex = 9;
    cam.ToolDiameter = 10;
    cam.Material = 0;
    cam.Info = MillInfoValues{"10", 3, 0, 0, 2, -6, 6, 154};
    cam.Approach = MillApproach::kLine;
  }
  TMDIChild window_;

 private:
  MillPost millPost_ = MillPostImage();
  MillCamState cam_ = MillCam();
  CamJobState job_ = CamJob();
  CamTabHooks tab_ = CamTab();
  PocketContour contour_ = WorkContour2();
};

// The lines of every stage of the job, in order.
std::vector<std::string> MillJobLines() {
  std::vector<std::string> lines;
  for (const tgCamStge& stage : CamJob().Stages) lines.insert(lines.end(), stage.Lines.begin(), stage.Lines.end());
  return lines;
}

Part MillPart(const std::string& name) {
  for (const Part& p : Parts())
    if (p.name == name) return p;
  ADD_FAILURE() << "no part " << name;
  return Parts().front();
}

// The pocket of a part (wall and islands) from its start point.
bool GoldenPocket(const Part& part, bool contourParallel, bool helical) {
  CamTab().HelicalDown = [helical] { return helical; };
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
  return GeneratePocketPath(x, y, contourParallel);
}

// A closed contour of a part's wall, from beside its first edge outside or
// inside, offset by the tool's radius or compensated by the control.
bool GoldenContour(const Part& part, bool outside, MillApproach approach, bool compensated) {
  double ax = 0, ay = 0;
  BesideFirstEdge(part.wall, outside ? -20 : 8, ax, ay);
  MillCam().Approach = approach;
  const bool toLeft = !outside;
  std::vector<tgCont> path = SplitChain(part.wall, ax, ay);
  if (!compensated && !OffsetClosedContour(path, 5, toLeft)) return false;
  double sx = 0, sy = 0;
  StartOf(path, sx, sy);
  AddCamStage();
  return compensated ? GenerateMillContourCompPath(path, ax, ay, sx, sy, false, toLeft)
                     : GenerateMillContourPath(path, ax, ay, sx, sy, false, toLeft);
}

struct GoldenCase {
  const char* file;
  std::function<bool()> make;  // false: the generator refused
};

std::vector<GoldenCase> MillCases() {
  return {
      {"contour_slot_outside_line_approach",
       [] { return GoldenContour(MillPart("slot"), true, MillApproach::kLine, false); }},
      {"contour_keyhole_inside_arc_in_and_out",
       [] { return GoldenContour(MillPart("keyhole"), false, MillApproach::kArcInOut, false); }},
      {"contour_compensated_star_outside_arc_in",
       [] { return GoldenContour(MillPart("star"), true, MillApproach::kArcIn, true); }},
      {"circle_compensated_inside_arc_in_and_out",
       [] {
         MillCamState& cam = MillCam();
         cam.Approach = MillApproach::kArcInOut;
         cam.CircleX = 10, cam.CircleY = 5, cam.CircleDrawnR = 30, cam.CircleR = 30;
         AddCamStage();
         return GenerateMillContourCompPath({}, 15, 5, 40, 5, true, true);
       }},
      {"pocket_contour_parallel_keyhole_helical",
       [] { return GoldenPocket(MillPart("keyhole"), true, true); }},
      {"pocket_zigzag_islands",
       [] { return GoldenPocket(MillPart("islands 1.05 D apart"), false, false); }},
      {"pocket_concentric_ring",
       [] {
         PocketContour& pc = WorkContour2();
         pc.Entries = Entries(Circle(0, 0, 50));
         const std::vector<tgCont> inner = Entries(Circle(0, 0, 20));
         pc.Entries.insert(pc.Entries.end(), inner.begin(), inner.end());
         pc.ChainStarts = {0, 1};
         AddCamStage();
         return GenerateConcentricPocketPath(35, 0);
       }},
      {"pocket_out_circle",
       [] {
         AddCamStage();
         return GenerateOikomiCirclePath(0, 0, 20, 3, -4, true);
       }},
      {"pocket_out_slot",
       [] {
         const Part slot = MillPart("slot");
         double ix = 0, iy = 0;
         BesideFirstEdge(slot.wall, 8, ix, iy);
         std::vector<tgCont> path = SplitChain(slot.wall, ix, iy);
         AddCamStage();
         return GenerateOikomiShapePath(path, ix, iy, true);
       }},
      {"z_level_s_curves_outside_arc_in",
       [] {
         const Part part = MillPart("S-curves");
         double ax = 0, ay = 0;
         BesideFirstEdge(part.wall, -20, ax, ay);
         MillCam().Approach = MillApproach::kArcIn;
         std::vector<tgCont> path = SplitChain(part.wall, ax, ay);
         AddCamStage();
         return GenerateZLevelPath(path, {{0, 0, 0, 0}, {0, 1, -3, 0}, {0, 2, -6, 0}}, ax, ay, false);
       }},
      {"z_level_partial_slot_reversed_r_words",
       [] {
         MillPostImage().SetU8(3052, 1);  // arcs as R words
         const std::vector<tgCont> open = OpenChain(MillPart("slot").wall);
         std::vector<tgCont> path = open;
         double sx = 0, sy = 0, ex = 0, ey = 0;
         StartOf(open, sx, sy);
         EndOf(open, ex, ey);
         AddCamStage();
         return GeneratePartialZLevelPath(path, {{0, 0, 0, 0}, {0, -2, -3, 0}, {0, 1.5, -5, 0}}, ex + 8, ey,
                                          sx - 8, sy, true);
       }},
      {"drilling_cycles",
       [] {
         // The centre drill, a drill, the tap, the reamer, the boring bar and
         // an end mill (no cycle of its own) on the same three holes.
         for (const int tool : {31, 33, 36, 37, 38, 8}) {
           MillCamState& cam = MillCam();
           cam.ToolNumber = tool;
           cam.ToolIndex = tool - 1;
           cam.ToolDiameter = MillPostImage().Dia(cam.ToolIndex);
           cam.Info = MillInfoValues{std::to_string(tool), 3, 0, 0, 2, -10, 1, 154};
           AddCamStage();
           GenerateHoleStage({{0, 10, 10, 0}, {0, 30, 10, 0}, {0, 30, 40, 0}});
         }
         return true;
       }},
      {"open_chain_s_curves_offset",
       [] {
         std::vector<tgCont> path = OpenChain(MillPart("S-curves").wall);
         if (OffsetOpenChainQuiet(path, -5) != OpenOffsetResult::kDone) return false;
         double sx = 0, sy = 0, ex = 0, ey = 0;
         StartOf(path, sx, sy);
         EndOf(path, ex, ey);
         AddCamStage();
         return GenerateMillOpenContourPath(path, sx - 8, sy - 8, ex + 8, ey + 8);
       }},
      {"open_chain_star_compensated",
       [] {
         const std::vector<tgCont> path = OpenChain(MillPart("star").wall);
         double sx = 0, sy = 0, ex = 0, ey = 0;
         StartOf(path, sx, sy);
         EndOf(path, ex, ey);
         AddCamStage();
         return GenerateMillOpenContourCompPath(path, sx - 8, sy - 8, ex + 8, ey + 8);
       }},
      {"line_milling_keyhole_closed",
       [] {
         AddCamStage();
         return GenerateMillLinePath(Entries(MillPart("keyhole").wall), true);
       }},
      {"mouse_milling_rapid_between",
       [] {
         // Kind 1: a rapid to the point, 0: a cut.
         CamJob().Holes = {{0, 0, 0, 0}, {0, 30, 0, 0}, {0, 30, 20, 0}, {1, 0, 20, 0}, {0, -10, 5, 0}};
         AddCamStage();
         GenerateMillPointsPath();
         CamJob().Holes.clear();
         return true;
       }},
  };
}

TEST_F(NcGolden, EveryGeneratorFamilyWritesItsGoldenProgram) {
  for (const GoldenCase& c : MillCases()) {
    SCOPED_TRACE(c.file);
    Fresh();
    EXPECT_TRUE(c.make());
    testing::ExpectMatchesGolden(MillJobLines(), kMillGolden / (std::string(c.file) + ".nc"));
  }
}

// A golden file that differs shows the lines that differ, each with two
// lines about it, and nothing of the lines far from them.
TEST(GoldenText, ADifferenceShowsTheChangedLinesWithTheirContext) {
  std::vector<std::string> golden;
  for (int i = 0; i < 40; ++i) golden.push_back("N" + std::to_string(i));
  std::vector<std::string> made = golden;
  made[10] = "N10X";
  made.erase(made.begin() + 30);
  made.push_back("M30");
  EXPECT_EQ(testing::GoldenDiff(golden, golden), "");
  EXPECT_EQ(testing::GoldenDiff(golden, made),
            "@@ golden line 9, made line 9 @@\n  N8\n  N9\n- N10\n+ N10X\n  N11\n  N12\n"
            "@@ golden line 29, made line 29 @@\n  N28\n  N29\n- N30\n  N31\n  N32\n"
            "@@ golden line 39, made line 38 @@\n  N38\n  N39\n+ M30\n");
}

// The golden programs themselves, read by the tests' own G-code reading:
// every word reads, the tool moves, and cuts and plunges run at their
// feeds. A file rewritten by mistake into something no control could run
// fails here as well as in the case above.
TEST(NcGoldenFiles, EveryGoldenProgramReadsCleanlyInTheTestsOwnReading) {
  const MillPost post = MakeDefaultMillPost();
  int files = 0;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(kMillGolden)) {
    if (e.path().extension() != ".nc") continue;
    ++files;
    SCOPED_TRACE(e.path().filename().string());
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<std::string> program;
    for (std::string line; std::getline(in, line);) {
      ASSERT_GT(line.size(), 6u) << line;
      if (line[5] != 'T') program.push_back(line.substr(6));
    }
    testing_support::Backplot plot;
    plot.Run(program);
    EXPECT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    EXPECT_FALSE(plot.Moves.empty() && plot.Holes.empty());
    // The D10 end mill's cutting feed for every cut, the plunge feed for
    // every plunge (the drilling cycles run each tool's own feed).
    if (e.path().stem().string().rfind("drilling", 0) == 0) continue;
    const testing_support::FeedReport feeds = testing_support::CheckFeeds(program, post.Feed(9, 0), 154);
    EXPECT_TRUE(feeds.Faults.empty()) << feeds.Describe();
    EXPECT_GT(feeds.Cuts, 0);
  }
  EXPECT_EQ(files, static_cast<int>(MillCases().size()));
}

}  // namespace
}  // namespace qz
