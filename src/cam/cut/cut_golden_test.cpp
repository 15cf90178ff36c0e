// Golden wire-cut programs: a few whole stage texts per generator family
// (the closed contour, the open chain one way and there and back, the
// coreless cut, the taper by two shapes, the initial point and the option
// stages) under the three sets of job and post values below, kept as files
// in golden/ that a person can read. They say what the text is, line for
// line; whether it is right is the wire backplot tests' to say.
// QZ_UPDATE_REFERENCES=1 writes the files anew (for a change that means to
// alter the output; read the diff and say why in its commit).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "cam/cut/wire_backplot_test_support.h"
#include "cam/mill/mill_corpus_test_support.h"
#include "document/mdi_child.h"
#include "support/golden_text.h"

namespace qz {
namespace {

using namespace mill_corpus;

const std::filesystem::path kCutGolden = std::filesystem::path(QZ_SOURCE_DIR) / "src/cam/cut/golden";

// The job and post values a program is made under.
struct CutSetting {
  bool g41;
  int material;
  int offsetNumber;  // -1: the post's
  bool angleOn;
  double angle;
  bool rOut;
  bool workNoOut;
  bool decimalPoint;
  int digits;
  double stopLength;  // the material's length after the stop
};

const CutSetting kShippedCutPost = {true, 0, -1, false, 0, false, false, true, 3, 2.0};
const CutSetting kG42AngleRWords = {false, 4, 7, true, 1.5, true, true, true, 4, 3.5};
const CutSetting kNoStopIntegers = {true, 1, -1, true, 0, true, false, false, 3, 0};

class CutGolden : public ::testing::Test {
 protected:
  void TearDown() override {
    CutPostImage() = cutPost_;
    CutCam() = cutCam_;
    CamJob() = job_;
    CamTab() = tab_;
  }
  TMDIChild window_;

 private:
  CutPost cutPost_ = CutPostImage();
  CutCamState cutCam_ = CutCam();
  CamJobState job_ = CamJob();
  CamTabHooks tab_ = CamTab();
};

// A new CUT job under the setting, the wire standing at (-5, -7).
void ApplyCutSetting(const CutSetting& s) {
  CutPost post = MakeDefaultCutPost();
  post.SetU8(2291, s.decimalPoint ? 1 : 0);
  post.SetU8(2292, s.digits);
  post.SetU8(2293, s.workNoOut ? 1 : 0);
  post.SetU8(2294, s.rOut ? 1 : 0);
  post.SetDouble(CutPost::MaterialBase(s.material) + 16, s.stopLength);
  CutPostImage() = post;
  CutCam() = CutCamState{};
  CutCam().G41 = s.g41;
  CutCam().Material = s.material;
  CutCam().OffsetNumber = s.offsetNumber;
  CutCam().AngleOn = s.angleOn;
  CutCam().Angle = s.angle;
  CamJob() = CamJobState{};
  CamJob().Format = post.Format();
  CamJob().CamMode = 1;
  CamJob().ToolX = -5;
  CamJob().ToolY = -7;
  CamTab() = CamTabHooks{};
}

// The lines of every stage of the job, in order.
std::vector<std::string> CutJobLines() {
  std::vector<std::string> lines;
  for (const tgCamStge& stage : CamJob().Stages) lines.insert(lines.end(), stage.Lines.begin(), stage.Lines.end());
  return lines;
}

const Part& CutPart(const std::string& name) {
  static const std::vector<Part> parts = Parts();
  for (const Part& p : parts)
    if (p.name == name) return p;
  ADD_FAILURE() << "no part " << name;
  return parts.front();
}

// The start hole beside the wall's first edge, outside or inside.
void StartHole(const Part& part, bool outside, double& x, double& y) {
  BesideFirstEdge(part.wall, outside ? -20 : 8, x, y);
}

// The wall moved by (dx, dy) and scaled by `k` about its first vertex; the
// start hole (ax, ay) likewise.
testing_support::CheckLoop MovedCutLoop(const testing_support::CheckLoop& loop, double k, double dx, double dy, double& ax,
                                 double& ay) {
  testing_support::CheckLoop out = loop;
  for (auto& v : out) {
    v.x = loop[0].x + k * (v.x - loop[0].x) + dx;
    v.y = loop[0].y + k * (v.y - loop[0].y) + dy;
  }
  ax = loop[0].x + k * (ax - loop[0].x) + dx;
  ay = loop[0].y + k * (ay - loop[0].y) + dy;
  return out;
}

bool GoldenOpenCut(TMDIChild& w, const Part& part, bool back) {
  const std::vector<tgCont> open = OpenChain(part.wall);
  double sx = 0, sy = 0, ex = 0, ey = 0;
  StartOf(open, sx, sy);
  EndOf(open, ex, ey);
  AddCamStage();
  return GenerateCutOpenPath(w, open, sx - 8, sy - 8, ex + 8, ey + 8, back) > 0;
}

bool GoldenTaperCut(TMDIChild& w, const Part& part, bool outside, double k, double dx, double dy) {
  double ax = 0, ay = 0;
  StartHole(part, outside, ax, ay);
  double bx = ax, by = ay;
  const testing_support::CheckLoop upper = MovedCutLoop(part.wall, k, dx, dy, bx, by);
  AddCamStage();
  bool matched = false;
  GenerateCutTaperPath(w, SplitChain(part.wall, ax, ay), SplitChain(upper, bx, by), ax, ay, matched);
  return matched;
}

struct CutGoldenCase {
  const char* file;
  const CutSetting* setting;
  std::function<bool(TMDIChild&)> make;  // false: the generator refused
};

std::vector<CutGoldenCase> CutCases() {
  return {
      {"contour_star_outside", &kShippedCutPost,
       [](TMDIChild& w) {
         double ax = 0, ay = 0;
         StartHole(CutPart("star"), true, ax, ay);
         AddCamStage();
         return GenerateCutContourPath(w, SplitChain(CutPart("star").wall, ax, ay), ax, ay) > 0;
       }},
      {"contour_keyhole_inside_g42_angle_r_words", &kG42AngleRWords,
       [](TMDIChild& w) {
         double ax = 0, ay = 0;
         StartHole(CutPart("keyhole"), false, ax, ay);
         AddCamStage();
         return GenerateCutContourPath(w, SplitChain(CutPart("keyhole").wall, ax, ay), ax, ay) > 0;
       }},
      {"open_s_curves", &kShippedCutPost, [](TMDIChild& w) { return GoldenOpenCut(w, CutPart("S-curves"), false); }},
      {"open_slot_there_and_back_g42_angle_r_words", &kG42AngleRWords,
       [](TMDIChild& w) { return GoldenOpenCut(w, CutPart("slot"), true); }},
      {"open_star_there_and_back_no_stop_integers", &kNoStopIntegers,
       [](TMDIChild& w) { return GoldenOpenCut(w, CutPart("star"), true); }},
      {"coreless_slot_pitch_1.5", &kShippedCutPost,
       [](TMDIChild& w) {
         double ix = 0, iy = 0;
         StartHole(CutPart("slot"), false, ix, iy);
         AddCamStage();
         return GenerateCutCorelessPath(w, SplitChain(CutPart("slot").wall, ix, iy), ix, iy, 1.5) >= 0;
       }},
      {"taper_star_moved_outside", &kShippedCutPost,
       [](TMDIChild& w) { return GoldenTaperCut(w, CutPart("star"), true, 1, 0.8, -0.3); }},
      {"taper_keyhole_scaled_inside_no_stop_integers", &kNoStopIntegers,
       [](TMDIChild& w) { return GoldenTaperCut(w, CutPart("keyhole"), false, 0.97, 0.4, 0.2); }},
      {"initial_point_and_options", &kShippedCutPost,
       [](TMDIChild& w) {
         AddCamStage();
         GenerateCutInitialPoint(w, 12.5, -3.25);
         CamJob().ToolX = 4, CamJob().ToolY = 9;
         AddOption1Stage();
         AddOption2Stage();
         return true;
       }},
      {"initial_point_and_options_g42_angle_r_words", &kG42AngleRWords,
       [](TMDIChild& w) {
         AddCamStage();
         GenerateCutInitialPoint(w, 12.5, -3.25);
         CamJob().ToolX = 4, CamJob().ToolY = 9;
         AddOption1Stage();
         AddOption2Stage();
         return true;
       }},
  };
}

TEST_F(CutGolden, EveryWireCutFamilyWritesItsGoldenProgram) {
  for (const CutGoldenCase& c : CutCases()) {
    SCOPED_TRACE(c.file);
    ApplyCutSetting(*c.setting);
    EXPECT_TRUE(c.make(window_));
    testing::ExpectMatchesGolden(CutJobLines(), kCutGolden / (std::string(c.file) + ".nc"));
  }
}

// Outside the CUT job an option adds no stage.
TEST_F(CutGolden, OptionsAddNothingOutsideTheCutJob) {
  ApplyCutSetting(kShippedCutPost);
  AddOption1Stage();
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  CamJob().CamMode = 0;
  AddOption1Stage();
  AddOption2Stage();
  EXPECT_EQ(CamJob().Stages.size(), 1u);
}

// The golden programs themselves, read by the tests' own wire-EDM reading:
// every word reads, and the wire moves. A file rewritten by mistake into
// something no control could run fails here as well as in the case above.
TEST(CutGoldenFiles, EveryGoldenProgramReadsCleanlyInTheTestsOwnReading) {
  int files = 0;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(kCutGolden)) {
    if (e.path().extension() != ".nc") continue;
    ++files;
    SCOPED_TRACE(e.path().filename().string());
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<std::string> program;
    for (std::string line; std::getline(in, line);) program.push_back(line);
    testing_support::WireBackplot plot;
    plot.Run(program, 0.125);
    EXPECT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    EXPECT_TRUE(plot.Plot.Errors.empty()) << plot.Plot.Errors.front();
    EXPECT_FALSE(plot.Plot.Moves.empty());
  }
  EXPECT_EQ(files, static_cast<int>(CutCases().size()));
}

}  // namespace
}  // namespace qz
