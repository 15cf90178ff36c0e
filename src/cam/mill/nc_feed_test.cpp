// The feed in force on every block the milling generators write, read by
// the tests' own modal reader (nc_feed_check_test_support.h): every cut at
// the tool's cutting feed, every plunge and drilling cycle at the plunge
// feed, the first cut after a plunge with its own F word, no feed block that
// moves nothing. Over every pocket of the generated family, and over a
// corpus of parts (keyhole, slot, star, S-curves, islands just wider and
// just narrower than the tool apart, open chains of 0.01 mm segments) milled
// by every generator of the MILL tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_holes.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/mill_corpus_test_support.h"
#include "cam/mill/nc_feed_check_test_support.h"
#include "cam/mill/open_chain_offset.h"
#include "cam/mill/pocket_family_test_support.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "support/language_texts.h"
#include "support/residual_check.h"

namespace qz {
namespace {

using namespace pocket_family;
using namespace mill_corpus;
using testing_support::CheckFeeds;
using testing_support::FeedReport;

// How deep a D10 coming down at a run's approach point reaches into the
// part (the wall's inside, or its outside for a run outside it).
double PlungeGougeAt(const GeneratorRun& run) {
  testing_support::CheckRegion region;
  if (run.inside) {
    region.wall = run.wall;
  } else {
    region.wall = {{-1000, -1000, 0}, {1000, -1000, 0}, {1000, 1000, 0}, {-1000, 1000, 0}};
    region.islands = {run.wall};
  }
  char at[80];
  std::snprintf(at, sizeof at, "G90G00X%.4fY%.4f", run.ax, run.ay);
  testing_support::ResidualOptions o;
  o.tool_radius = 5;
  o.cut_z = -6;
  o.surface_z = 0;
  o.cell = 0.1;
  const testing_support::ResidualReport r = testing_support::CheckResidual({at, "Z3.0", "G01Z-6.0"}, region, o);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.plunges, 1);
  return r.plunge_gouge;
}

class NcFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    MillPostImage() = MakeDefaultMillPost();
    CamJob().Stages.clear();
    CamJob().Format = MillPostImage().Format();
    CamJob().OriginX = CamJob().OriginY = 0;
  }
  void TearDown() override {
    MillPostImage() = post_;
    MillCam() = cam_;
    CamJob() = job_;
    CamTab() = tab_;
  }
  // Tool 10 (D10), three levels 2 apart down to -6, plunge feed `zFeed`.
  static void Tool10(int zFeed) {
    MillCamState& cam = MillCam();
    cam.ToolNumber = 10;
    cam.ToolIndex = 9;
    cam.ToolDiameter = 10;
    cam.Material = 0;
    cam.Info = MillInfoValues{"10", 3, 0, 0, 2, -6, 6, zFeed};
  }
  // The NC words of the last stage (the tool line left out).
  static std::vector<std::string> LastStage() {
    std::vector<std::string> program;
    for (const std::string& l : CamJob().Stages.back().Lines)
      if (l.size() > 6 && l[5] != 'T') program.push_back(l.substr(6));
    return program;
  }
  static FeedReport Check(const std::vector<std::string>& program, double linkRadius = 0) {
    const MillCamState& cam = MillCam();
    return CheckFeeds(program, MillPostImage().Feed(cam.ToolIndex, cam.Material), cam.Info.ZFeed, linkRadius);
  }
  TMDIChild window_;

 private:
  MillPost post_ = MillPostImage();
  MillCamState cam_ = MillCam();
  CamJobState job_ = CamJob();
  CamTabHooks tab_ = CamTab();
};

// Every pocket of the family (900 of them, both passes), each read for its
// feeds: an arc that came first after a plunge ran at the plunge feed (a
// whole ring round an island), and a contour-parallel rapid was followed by
// its plunge written twice.
TEST_F(NcFeed, EveryCutOfEveryFamilyPocketRunsAtTheCuttingFeed) {
  int milled = 0;
  for (const Case& c : Family(1, 0)) {
    bool made = false;
    const std::vector<std::string> program = Mill(c, &made);
    if (!made) continue;
    ++milled;
    const FeedReport r = Check(program);
    EXPECT_TRUE(r.Faults.empty()) << Name(c) << "\n" << r.Describe();
    EXPECT_GT(r.Cuts, 0) << Name(c);
  }
  EXPECT_GT(milled, 800);  // the few refused are the necks narrower than the tool
}

// Pockets of every part, contour-parallel and zigzag, straight and helical
// entries, with a plunge feed below and above the cutting feed (F600):
// three levels each.
TEST_F(NcFeed, PocketsOfThePartsCutAtTheCuttingFeedOnEveryLevelWhateverThePlungeFeed) {
  for (const Part& part : Parts())
    for (const int zFeed : {154, 900})
      for (const bool helical : {false, true})
        for (const bool cp : {true, false}) {
          SCOPED_TRACE(::testing::Message() << part.name << (cp ? ", contour-parallel" : ", zigzag")
                                            << (helical ? ", helical" : "") << ", plunge F" << zFeed);
          Tool10(zFeed);
          MillCam().Info.XYStep = 6;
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
          ASSERT_TRUE(GeneratePocketPath(x, y, cp));
          const FeedReport r = Check(LastStage());
          EXPECT_TRUE(r.Faults.empty()) << r.Describe();
          EXPECT_GE(r.Plunges, 3);
          EXPECT_GT(r.Cuts, 10);
        }
}

// Every other generator of the MILL tab on the parts: contours outside and
// inside with every approach, compensated, pocket-out, Z levels, open
// chains (offset, compensated, line milling, partial Z level) and the
// concentric pocket, each with a plunge feed below and above the cutting
// feed. The arc approaches are read for their feeds only.
TEST_F(NcFeed, EveryGeneratorCutsAtTheCuttingFeedAndPlungesAtThePlungeFeed) {
  const std::vector<GeneratorRun> runs = GeneratorRuns();
  for (const int zFeed : {154, 900})
    for (const GeneratorRun& run : runs) {
      SCOPED_TRACE(::testing::Message() << run.name << ", plunge F" << zFeed);
      Tool10(zFeed);
      AddCamStage();
      if (!run.generate()) {
        // Refused only where the tool, coming down at the approach point,
        // would cut into the part: the residual check's plunge reading
        // says so of a program that does nothing else.
        if (!run.approached) ADD_FAILURE() << "not milled";
        else EXPECT_GT(PlungeGougeAt(run), 0.001) << "refused, though the tool comes down clear of the part";
        continue;
      }
      // No lift over less than the tool radius back to the same depth.
      const FeedReport r = Check(LastStage(), MillCam().ToolDiameter / 2);
      EXPECT_TRUE(r.Faults.empty()) << r.Describe();
      EXPECT_GT(r.Plunges, 0);
      EXPECT_GT(r.Cuts, 0);
    }
}

// Open-chain and contour programs begin to cut with a block that moves:
// a contour whose approach point's foot lies 0.00005 short of the end of its
// first entry (the piece left there rounds to nothing), an open chain
// plunged right at its path's first point, line milling of a chain whose
// first entry is shorter than the program's last digit. Each wrote a block
// to where the tool already stood.
TEST_F(NcFeed, NoProgramCutsABlockThatMovesNothing) {
  Tool10(154);
  const CheckLoop rect = Rect(0, 0, 100, 50);
  {
    SCOPED_TRACE("contour");
    MillCam().Approach = MillApproach::kLine;
    std::vector<tgCont> path = SplitChain(rect, 99.99995, -20);
    ASSERT_TRUE(OffsetClosedContour(path, 5, false));
    double sx = 0, sy = 0;
    StartOf(path, sx, sy);
    AddCamStage();
    ASSERT_TRUE(GenerateMillContourPath(path, 99.99995, -20, sx, sy, false, false));
    const FeedReport r = Check(LastStage());
    EXPECT_TRUE(r.Faults.empty()) << r.Describe();
    EXPECT_EQ(r.Cuts, 3 * 10);  // approach, four sides, four corners and the exit on each level
  }
  {
    SCOPED_TRACE("open contour");
    std::vector<tgCont> path = OpenChain(rect);
    ASSERT_EQ(OffsetOpenChainQuiet(path, -5), OpenOffsetResult::kDone);
    double sx = 0, sy = 0, ex = 0, ey = 0;
    StartOf(path, sx, sy);
    EndOf(path, ex, ey);
    AddCamStage();
    ASSERT_TRUE(GenerateMillOpenContourPath(path, sx, sy, ex, ey));
    const std::vector<std::string> program = LastStage();
    const FeedReport r = Check(program);
    EXPECT_TRUE(r.Faults.empty()) << r.Describe();
    // Straight from the plunge into the first side, with the cutting feed.
    const auto plunge = std::find(program.begin(), program.end(), "G01Z-2.0F154");
    ASSERT_NE(plunge, program.end());
    EXPECT_EQ(*(plunge + 1), "X100.0Y-5.0F" + std::to_string(MillPostImage().Feed(9, 0)));
  }
  {
    SCOPED_TRACE("line milling");
    std::vector<tgCont> path = OpenChain(rect);
    path.insert(path.begin(), path.front());
    path[0].G[2] = path[0].G[0] + 0.0004;  // a first entry of 0.0004 along the chain
    path[1].G[0] = path[0].G[2];
    AddCamStage();
    ASSERT_TRUE(GenerateMillLinePath(path, false));
    const FeedReport r = Check(LastStage());
    EXPECT_TRUE(r.Faults.empty()) << r.Describe();
    EXPECT_EQ(r.Cuts, 3 * 3);
  }
}

// The drilling cycles G81-G86 feed at the plunge feed of the milling
// dialog, not at the feed the tool mills sideways at: a D8 end mill (G81,
// F514, Z feed 154), a centre drill, a drill, a reamer and a boring bar,
// each with a Z feed of its own (a tap whose description gives no pitch
// too).
TEST_F(NcFeed, DrillingCyclesFeedAtThePlungeFeed) {
  const std::vector<tgHole> holes = {{0, 10, 10, 0}, {0, 30, 10, 0}, {0, 30, 40, 0}};
  struct Tool {
    int number, cycle, zFeed;
  };
  MillPostImage().SetText(MillPostImage().ToolBase(35) + 1, 23, "SPECIAL TAP");
  for (const Tool& t : std::vector<Tool>{{8, 81, 154}, {31, 82, 40}, {33, 83, 61}, {36, 84, 300}, {37, 85, 33},
                                         {38, 86, 25}}) {
    SCOPED_TRACE(t.number);
    MillCamState& cam = MillCam();
    cam.ToolNumber = t.number;
    cam.ToolIndex = t.number - 1;
    cam.ToolDiameter = MillPostImage().Dia(cam.ToolIndex);
    cam.Material = 0;
    cam.Info = MillInfoValues{std::to_string(t.number), 3, 0, 0, 2, -10, 1, t.zFeed};
    ASSERT_EQ(HoleCycleCode(MillPostImage(), cam.ToolIndex), t.cycle);
    AddCamStage();
    GenerateHoleStage(holes);
    const FeedReport r = Check(LastStage());
    EXPECT_TRUE(r.Faults.empty()) << r.Describe();
    EXPECT_EQ(r.Drills, 3);
  }
}

// A tap feeds one pitch a turn: G84 at the spindle speed the program
// gives (its S word) times the pitch of the thread the tap's description
// names, the coarse pitch of ISO 261 for a plain size, the written one for
// a fine thread; the milling dialog's Z feed is not used.
TEST_F(NcFeed, ATapFeedsAtItsSpindleSpeedTimesItsPitch) {
  const std::vector<tgHole> holes = {{0, 10, 10, 0}, {0, 30, 10, 0}};
  struct Tap {
    const char* description;
    int speed;
    double pitch;  // ISO 261 (coarse) or as written
    const char* feedWord;
  };
  // As machinists write them too: the Japanese times sign, spaces about
  // the sign, a capital X, full-width letters and digits.
  for (const Tap& t : std::vector<Tap>{{"M4 TAP", 500, 0.7, "F350"},
                                       {"M6x0.75 TAP", 400, 0.75, "F300"},
                                       {"HSS M10 SPIRAL", 200, 1.5, "F300"},
                                       {"M1.6 TAP", 125, 0.35, "F43.75"},
                                       {"M10×1.25 TAP", 8000, 1.25, "F10000"},
                                       {"M8 x 1 TAP", 400, 1, "F400"},
                                       {"M12 X1.5", 200, 1.5, "F300"},
                                       {"Ｍ８ タップ", 400, 1.25, "F500"},
                                       {"Ｍ１０×１．２５", 400, 1.25, "F500"},
                                       // The pitch after a hyphen (half- or
                                       // full-width), a P, a blank, with a
                                       // decimal comma.
                                       {"M10-1.25", 800, 1.25, "F1000"},
                                       {"M10－1.25", 800, 1.25, "F1000"},
                                       {"M10 P1.25", 800, 1.25, "F1000"},
                                       {"M10-P1.25", 800, 1.25, "F1000"},
                                       {"M10 1.25", 800, 1.25, "F1000"},
                                       {"M10x1,25", 800, 1.25, "F1000"},
                                       {"SP TAP M10 - 1.25", 800, 1.25, "F1000"},
                                       {"M10 PLUG TAP", 800, 1.5, "F1200"}}) {
    SCOPED_TRACE(t.description);
    MillPost& post = MillPostImage();
    post.SetText(post.ToolBase(35) + 1, 23, platform::Jp(t.description));
    for (int m = 0; m < 5; ++m) post.SetU16(post.ToolBase(35) + 88 + 2 * static_cast<std::size_t>(m), t.speed);
    MillCamState& cam = MillCam();
    cam.ToolNumber = 36;
    cam.ToolIndex = 35;
    cam.ToolDiameter = post.Dia(35);
    cam.Material = 0;
    cam.Info = MillInfoValues{"36", 3, 0, 0, 2, -8, 1, 120};
    AddCamStage();
    GenerateHoleStage(holes);
    const std::vector<std::string> program = LastStage();
    // The spindle speed as the program gives it.
    double speed = 0;
    for (const std::string& l : program)
      if (const std::size_t at = l.find('S'); at != std::string::npos && speed == 0) speed = std::atof(l.c_str() + at + 1);
    EXPECT_EQ(speed, t.speed);
    const FeedReport r = CheckFeeds(program, post.Feed(35, 0), speed * t.pitch);
    EXPECT_TRUE(r.Faults.empty()) << r.Describe();
    EXPECT_EQ(r.Drills, 2);
    const auto tap = std::find_if(program.begin(), program.end(),
                                  [](const std::string& l) { return l.find("G84") != std::string::npos; });
    ASSERT_NE(tap, program.end());
    EXPECT_NE(tap->find(t.feedWord), std::string::npos) << *tap;
  }
}

// A tap whose description gives no pitch (no size, a size the coarse series
// lacks, a times sign with nothing after it), or holds a number the reader
// does not place (a pitch written after the word TAP, a second size, a
// class of fit), is told before anything is written: its feed would be a
// guess.
TEST_F(NcFeed, ATapWhosePitchCannotBeReadIsToldAndNothingIsWritten) {
  // The program's own text, so that the message shown says which one it is.
  struct Texts : MainWindowState {
    Texts() {
      testing::LoadLanguageTexts(MessageTable, "mill-leads");
      InstalledMainState = this;
    }
    ~Texts() { InstalledMainState = installed; }
    MainWindowState* installed = InstalledMainState;
  } texts;
  const std::vector<tgHole> holes = {{0, 10, 10, 0}, {0, 30, 10, 0}};
  for (const char* description : {"TAP", "M9 TAP", "M10x TAP", "ねじ切り", "M10 TAP 1.25", "M10 TAP P=1.25",
                                  "M10x1.25 6H", "2FL M10", "M10x1.25x1.5", "1/4-20 UNC"}) {
    SCOPED_TRACE(description);
    MillPost& post = MillPostImage();
    post.SetText(post.ToolBase(35) + 1, 23, platform::Jp(description));
    MillCamState& cam = MillCam();
    cam.ToolNumber = 36;
    cam.ToolIndex = 35;
    cam.ToolDiameter = post.Dia(35);
    cam.Material = 0;
    cam.Info = MillInfoValues{"36", 3, 0, 0, 2, -8, 1, 120};
    CamJob().HoleProcessName.clear();
    const std::size_t stages = CamJob().Stages.size();
    platform::HeadlessResponder().shown.clear();
    FinishHoles(window_, holes);
    EXPECT_EQ(CamJob().Stages.size(), stages);
    ASSERT_EQ(platform::HeadlessResponder().shown.size(), 1u);
    EXPECT_EQ(platform::HeadlessResponder().shown[0].text, platform::Jp(kTapPitchUnreadText));
  }
}

// A negative finishing allowance (the dialog takes -r to r) cuts that much
// beyond the walls: a pocket of 60 x 40 with a D10 and -0.5, in both
// styles, and the concentric pocket, are milled; the residual check of
// the plate grown by 0.5 finds every bit reached and nothing cut beyond,
// and the drawn plate is cut 0.5 into.
TEST_F(NcFeed, ANegativeFinishingAllowancePocketsThatMuchBeyondTheWalls) {
  for (const bool cp : {true, false}) {
    SCOPED_TRACE(cp ? "contour-parallel" : "zigzag");
    Tool10(154);
    MillCam().Info.Thick = -0.5;
    MillCam().Info.XYStep = 6;
    PocketContour& pc = WorkContour2();
    pc.Entries = Entries(Rect(0, 0, 60, 40));
    pc.ChainStarts = {0};
    AddCamStage();
    double x = 20, y = 20;
    ASSERT_TRUE(GeneratePocketPath(x, y, cp));
    const std::vector<std::string> program = LastStage();
    testing_support::ResidualOptions o;
    o.tool_radius = 5;
    o.cut_z = -6;
    o.cell = 0.1;
    const testing_support::ResidualReport grown =
        testing_support::CheckResidual(program, {Rect(-0.5, -0.5, 60.5, 40.5), {}}, o);
    EXPECT_TRUE(grown.errors.empty()) << grown.errors.front();
    EXPECT_LE(grown.gouge, 0.003) << testing_support::DescribeResidual(grown);
    EXPECT_LE(grown.largest_patch, 0.05) << testing_support::DescribeResidual(grown);
    const testing_support::ResidualReport drawn = testing_support::CheckResidual(program, {Rect(0, 0, 60, 40), {}}, o);
    EXPECT_NEAR(drawn.gouge, 0.5, 0.003) << testing_support::DescribeResidual(drawn);
  }
  Tool10(154);
  MillCam().Info.Thick = -0.5;
  MillCam().Info.XYStep = 6;
  PocketContour& pc = WorkContour2();
  pc.Entries = Entries(Circle(0, 0, 50));
  const std::vector<tgCont> inner = Entries(Circle(0, 0, 20));
  pc.Entries.insert(pc.Entries.end(), inner.begin(), inner.end());
  pc.ChainStarts = {0, 1};
  AddCamStage();
  ASSERT_TRUE(GenerateConcentricPocketPath(35, 0));
  EXPECT_TRUE(Check(LastStage()).Faults.empty());
}

// A pocket stage's tool line is the tool record's T code in three digits
// ("T010"); the program changes tools only where the number changes: a
// contour with T10 and a pocket with T010 after it share one change.
TEST_F(NcFeed, APocketsToolLineHasThreeDigitsAndTheSameToolIsChangedOnce) {
  Tool10(154);
  MillCam().Approach = MillApproach::kLine;
  std::vector<tgCont> path = SplitChain(Rect(0, 0, 60, 40), 30, -20);
  ASSERT_TRUE(OffsetClosedContour(path, 5, false));
  double sx = 0, sy = 0;
  StartOf(path, sx, sy);
  AddCamStage();
  GenerateMillContourPath(path, 30, -20, sx, sy, false, false);
  SetCamStage("contour", 30, -20, 30, -20);
  PocketContour& pc = WorkContour2();
  pc.Entries = Entries(Rect(0, 0, 60, 40));
  pc.ChainStarts = {0};
  MillCam().Info.XYStep = 6;
  AddCamStage();
  double x = 20, y = 20;
  ASSERT_TRUE(GeneratePocketPath(x, y, true));
  SetCamStage("pocket", 20, 20, 20, 20);
  ASSERT_FALSE(CamJob().Stages.back().Lines.empty());
  EXPECT_EQ(CamJob().Stages.back().Lines.front(), "10009T010");
  EXPECT_EQ(CamJob().Stages.front().Lines.front(), "10009T10");
  const std::vector<std::string> program = ExpandMillProgram();
  EXPECT_EQ(std::count(program.begin(), program.end(), "M06"), 1);
  EXPECT_EQ(std::count(program.begin(), program.end(), "T10"), 1);
}

// The milling dialog refuses a cutting feed or a Z feed of 0 (the program
// would say F0 and its drilling cycles F00: the tool never moves) with the
// range it takes; the tool record keeps its feed.
TEST_F(NcFeed, TheMillingDialogRefusesAFeedOfNothingWithItsRange) {
  const int kept = MillPostImage().Feed(9, 0);
  const struct {
    const char* f;
    const char* zFeed;
    const char* message;
  } cases[] = {{"0", "154", "送り速度がおかしい。(1～65535)"},
               {"600", "0", "Ｚ送りがおかしい。(1～65535)"},
               {"600", "1", ""},
               {"65535", "154", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "F " << c.f << ", Z feed " << c.zFeed);
    MillPostImage().SetU16(MillPostImage().ToolBase(9) + 108, static_cast<std::uint16_t>(kept));
    TMillInfoDlg dlg;
    dlg.Prepare(9, 6, 0);
    dlg.Field("EditF")->SetText(c.f);
    dlg.Field("EditZF")->SetText(c.zFeed);
    EXPECT_EQ(dlg.CheckAndStore(), c.message);
    if (*c.message) EXPECT_EQ(MillPostImage().Feed(9, 0), kept);
    else EXPECT_EQ(MillPostImage().Feed(9, 0), std::atoi(c.f));
  }
}

// The reader sees a lift over less than the tool radius back to the depth
// the tool left; a lift to the next level, or over more than the radius,
// is none.
TEST(FeedCheck, ALiftOverLessThanTheRadiusBackToTheSameDepthIsAFault) {
  const std::vector<std::string> head = {"G90G00X0Y0Z5.", "G01Z-2.F50", "X20.F100", "G00Z3."};
  struct Row {
    std::vector<std::string> tail;
    bool fault;
  } rows[] = {{{"X20.Y0.01", "G01Z-2.F50", "X0F100"}, true},
              {{"X20.Y8.", "G01Z-2.F50", "X0F100"}, false},
              {{"X20.Y0.01", "G01Z-4.F50", "X0F100"}, false}};
  for (const Row& row : rows) {
    std::vector<std::string> program = head;
    program.insert(program.end(), row.tail.begin(), row.tail.end());
    const FeedReport r = CheckFeeds(program, 100, 50, 5);
    EXPECT_EQ(!r.Faults.empty(), row.fault) << row.tail[0] << "\n" << r.Describe();
    EXPECT_TRUE(CheckFeeds(program, 100, 50).Faults.empty());  // without a radius, links are not read
  }
}

// With the helical entry on, the post's factor is brought within 0.5 to 5
// (below to 1, above to 5) and kept so; the helix runs round the plunge
// point at the tool radius times that factor. With it off the factor is
// left as it is.
TEST_F(NcFeed, TheHelicalFactorIsBroughtIntoRangeAndKept) {
  Tool10(154);
  PocketContour& pc = WorkContour2();
  tgCont circle;
  circle.Kind = 0;
  circle.G[0] = 0, circle.G[1] = 0, circle.G[2] = 80;
  pc.Entries = {circle};
  pc.ChainStarts = {0};
  const struct {
    double given, used;
  } cases[] = {{0.3, 1.0}, {0.5, 0.5}, {2, 2}, {5, 5}, {7, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    CamTab().HelicalDown = [] { return true; };
    MillCam().HelicalFactor = c.given;
    const PocketPathInput in = PocketPathInputOfJob(true, 0, 0);
    EXPECT_EQ(in.HelicalFactor, c.used);
    EXPECT_EQ(MillCam().HelicalFactor, c.used);
    const PocketPathResult r = ComputePocketPath(in);
    ASSERT_EQ(r.Status, PocketPathStatus::kOk);
    const auto helix = std::find_if(r.Path.Moves.begin(), r.Path.Moves.end(),
                                    [](const ToolMove& m) { return m.Kind == ToolMoveKind::kHelix; });
    ASSERT_NE(helix, r.Path.Moves.end());
    EXPECT_NEAR(helix->X - helix->FromX, 5 * c.used, 1e-9);
    EXPECT_NEAR(helix->Y, helix->FromY, 1e-9);

    CamTab().HelicalDown = [] { return false; };
    MillCam().HelicalFactor = c.given;
    PocketPathInputOfJob(true, 0, 0);
    EXPECT_EQ(MillCam().HelicalFactor, c.given);
  }
}

// A helical entry stays inside the pocket: in a Ø6.6 hole a D6.35 has
// 0.125 of room about the centre, and its helix (a tool radius wide at the
// post's factor 1) cut 3 mm into the wall; there it shrinks to the room
// left. A D3.175 has room for its whole helix and keeps it. Both styles;
// every point the tool centre passes stays the tool radius inside the hole.
TEST_F(NcFeed, AHelicalEntryStaysInsideThePocketItEnters) {
  const struct {
    double hole, tool, helix;
  } cases[] = {{3.3, 3.175, 0.125}, {3.3, 1.5875, 1.5875}, {4, 3.175, 0.825}};
  for (const auto& c : cases) {
    for (const bool parallel : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.hole << " " << c.tool << " " << parallel);
      PocketPathInput in;
      tgCont circle;
      circle.Kind = 0;
      circle.G[0] = 85, circle.G[1] = 62, circle.G[2] = c.hole;
      in.Contour.Entries = {circle};
      in.Contour.ChainStarts = {0};
      in.ContourParallel = parallel;
      in.ToolRadius = c.tool;
      in.XYStep = c.tool;
      in.StartX = 85, in.StartY = 62;
      in.StartZ = 0, in.ZStep = 2.5, in.EndZ = -5, in.RapidZ = 3;
      in.Helical = true;
      in.HelicalFactor = 1;
      in.ToolX = 85, in.ToolY = 62;
      const PocketPathResult r = ComputePocketPath(in);
      ASSERT_EQ(r.Status, PocketPathStatus::kOk);
      int helixMoves = 0;
      double widest = 0;
      for (const ToolMove& m : r.Path.Moves) {
        if (m.Kind == ToolMoveKind::kOpening || m.Kind == ToolMoveKind::kClosing || m.Kind == ToolMoveKind::kRapid ||
            m.Kind == ToolMoveKind::kLevel)
          continue;
        EXPECT_LE(std::hypot(m.X - 85, m.Y - 62) + c.tool, c.hole + 1e-6) << m.X << "," << m.Y;
        if (m.Kind != ToolMoveKind::kHelix) continue;
        ++helixMoves;
        widest = std::max(widest, std::hypot(m.X - r.FirstX, m.Y - r.FirstY));
      }
      EXPECT_EQ(helixMoves, 2 * 8);  // two levels, eight moves each
      EXPECT_NEAR(widest, c.helix, 1e-6);
    }
  }
}

}  // namespace
}  // namespace qz
