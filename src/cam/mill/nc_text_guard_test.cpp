// A guard for changes to how the generators are built: the NC text and the
// display segments of every program the milling and wire-cut tests make
// (the whole generated pocket family, the corpus of parts through every
// generator of the MILL tab, the pockets of the parts, drilling, and the
// wire cuts of the parts) stay what they were when the digests in
// nc_text_digests.txt were recorded. Here, and only here, our own earlier
// output is the expectation: the checks of what is right are the residual,
// feed and backplot tests. QZ_UPDATE_REFERENCES=1 records the digests anew
// (for a change that means to alter the output; say why in its commit).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cam/cam_job.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_corpus_test_support.h"
#include "cam/mill/mill_holes.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/pocket_family_test_support.h"
#include "commands/contour/machining_side.h"
#include "document/mdi_child.h"

namespace qz {
namespace {

const std::string kDigests = std::string(QZ_SOURCE_DIR) + "/src/cam/mill/nc_text_digests.txt";

// FNV-1a, 64 bits.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void Add(const std::string& s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
    h ^= '\n';
    h *= 1099511628211ull;
  }
  std::string Hex() const {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
  }
};

class NcTextGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    MillPostImage() = MakeDefaultMillPost();
    CutPostImage() = MakeDefaultCutPost();
    CamJob() = CamJobState{};
    CamJob().Format = MillPostImage().Format();
  }
  void TearDown() override {
    MillPostImage() = millPost_;
    CutPostImage() = cutPost_;
    MillCam() = cam_;
    CutCam() = cutCam_;
    CamJob() = job_;
    CamTab() = tab_;
    CamToLeft = toLeft_;
  }
  // The last stage's NC lines and its display segments, as two digests.
  void Record(const std::string& name) {
    const tgCamStge& stage = CamJob().Stages.back();
    Digest nc, display;
    for (const std::string& l : stage.Lines) nc.Add(l);
    for (const std::string& l : stage.Lines2) nc.Add(l);
    for (const tgClData& s : stage.Segments) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "%d %d %.6f %.6f %.6f %.6f %.6f %.6f", s.Type, s.Pen, s.V[0], s.V[1], s.V[2],
                    s.V[3], s.V[4], s.V[5]);
      display.Add(buf);
    }
    ASSERT_EQ(made_.count(name), 0u) << name;
    made_[name + " [nc]"] = nc.Hex();
    made_[name + " [display]"] = display.Hex();
  }
  static void Tool10(int zFeed) {
    MillCamState& cam = MillCam();
    cam.ToolNumber = 10;
    cam.ToolIndex = 9;
    cam.ToolDiameter = 10;
    cam.Material = 0;
    cam.Info = MillInfoValues{"10", 3, 0, 0, 2, -6, 6, zFeed};
  }
  TMDIChild window_;
  std::map<std::string, std::string> made_;

 private:
  MillPost millPost_ = MillPostImage();
  CutPost cutPost_ = CutPostImage();
  MillCamState cam_ = MillCam();
  CutCamState cutCam_ = CutCam();
  CamJobState job_ = CamJob();
  CamTabHooks tab_ = CamTab();
  bool toLeft_ = CamToLeft;
};

TEST_F(NcTextGuard, EveryProgramOfTheFamilyAndTheCorpusIsWrittenAndShownAsBefore) {
  using namespace mill_corpus;
  // The pocket family, every case.
  int index = 0;
  for (const pocket_family::Case& c : pocket_family::Family(1, 0)) {
    bool made = false;
    pocket_family::Mill(window_, c, &made);
    Record("family " + std::to_string(index++) + " " + pocket_family::Name(c) + (made ? "" : " refused"));
  }
  // The pockets of the parts.
  for (const Part& part : Parts())
    for (const int zFeed : {154, 900})
      for (const bool helical : {false, true})
        for (const bool cp : {true, false}) {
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
          AddCamStage(window_);
          double x = part.startX, y = part.startY;
          const bool ok = GeneratePocketPath(window_, x, y, cp);
          Record(std::string("pocket ") + part.name + (cp ? " contour-parallel" : " zigzag") +
                 (helical ? " helical" : "") + " F" + std::to_string(zFeed) + (ok ? "" : " refused"));
        }
  CamTab().HelicalDown = nullptr;
  // Every other generator on the parts.
  const std::vector<GeneratorRun> runs = GeneratorRuns(window_);
  for (const int zFeed : {154, 900})
    for (const GeneratorRun& run : runs) {
      Tool10(zFeed);
      AddCamStage(window_);
      const bool ok = run.generate();
      Record(run.name + " F" + std::to_string(zFeed) + (ok ? "" : " refused"));
    }
  // Compensated contours with lead arcs, and whole circles (compensated
  // or not) from outside and inside with every approach.
  for (const Part& part : Parts()) {
    double ox = 0, oy = 0, ix = 0, iy = 0;
    BesideFirstEdge(part.wall, -20, ox, oy);
    BesideFirstEdge(part.wall, 8, ix, iy);
    for (const bool outside : {true, false})
      for (const MillApproach approach : {MillApproach::kArcIn, MillApproach::kArcInOut}) {
        Tool10(154);
        MillCam().Approach = approach;
        CamToLeft = !outside;
        const double ax = outside ? ox : ix, ay = outside ? oy : iy;
        const std::vector<tgCont> path = SplitChain(part.wall, ax, ay);
        double sx = 0, sy = 0;
        StartOf(path, sx, sy);
        AddCamStage(window_);
        GenerateMillContourCompPath(window_, path, ax, ay, sx, sy, false);
        Record(std::string("compensated ") + part.name + (outside ? " outside" : " inside") + " approach " +
               std::to_string(static_cast<int>(approach)));
      }
  }
  // Z levels with lead arcs, and one whose last level's offset fails.
  for (const Part& part : Parts()) {
    double ox = 0, oy = 0, ix = 0, iy = 0;
    BesideFirstEdge(part.wall, -20, ox, oy);
    BesideFirstEdge(part.wall, 8, ix, iy);
    for (const bool outside : {true, false})
      for (const MillApproach approach : {MillApproach::kArcIn, MillApproach::kArcInOut}) {
        Tool10(154);
        MillCam().Approach = approach;
        CamToLeft = !outside;
        const double ax = outside ? ox : ix, ay = outside ? oy : iy;
        std::vector<tgCont> path = SplitChain(part.wall, ax, ay);
        AddCamStage(window_);
        const bool ok = GenerateZLevelPath(window_, path, {{0, 0, 0, 0}, {0, 1, -3, 0}, {0, -60, -6, 0}}, ax, ay);
        Digest left;
        for (const tgCont& e : path) left.Add(std::to_string(e.Kind) + " " + std::to_string(e.G[0]));
        Record(std::string("Z level ") + part.name + (outside ? " outside" : " inside") + " approach " +
               std::to_string(static_cast<int>(approach)) + (ok ? "" : " interfered") + " " + left.Hex());
      }
  }
  for (const bool comp : {false, true})
    for (const bool outside : {true, false})
      for (const MillApproach approach : {MillApproach::kLine, MillApproach::kArcIn, MillApproach::kArcInOut}) {
        Tool10(154);
        MillCamState& cam = MillCam();
        cam.Approach = approach;
        CamToLeft = !outside;
        cam.CircleX = 10, cam.CircleY = 5, cam.CircleDrawnR = 30;
        cam.CircleR = comp ? 30 : (outside ? 35 : 25);
        const double ax = outside ? 60 : 15, ay = 5;
        const double sx = 10 + cam.CircleR, sy = 5;
        AddCamStage(window_);
        if (comp) GenerateMillContourCompPath(window_, {}, ax, ay, sx, sy, true);
        else GenerateMillContourPath(window_, {}, ax, ay, sx, sy, true);
        Record(std::string("whole circle") + (comp ? " compensated" : "") + (outside ? " outside" : " inside") +
               " approach " + std::to_string(static_cast<int>(approach)));
      }
  // Drilling with the tools of every cycle.
  const std::vector<tgHole> holes = {{0, 10, 10, 0}, {0, 30, 10, 0}, {0, 30, 40, 0}};
  for (const int tool : {8, 31, 33, 36, 37, 38}) {
    MillCamState& cam = MillCam();
    cam.ToolNumber = tool;
    cam.ToolIndex = tool - 1;
    cam.ToolDiameter = MillPostImage().Dia(cam.ToolIndex);
    cam.Material = 0;
    cam.Info = MillInfoValues{std::to_string(tool), 3, 0, 0, 2, -10, 1, 154};
    AddCamStage(window_);
    GenerateHoleStage(window_, holes);
    Record("holes T" + std::to_string(tool));
  }
  // Wire cuts of the parts: closed contours from outside and inside, the
  // open chain of each wall, and the coreless cut.
  CamJob().Format = CutPostImage().Format();
  for (const Part& part : Parts()) {
    double ox = 0, oy = 0, ix = 0, iy = 0;
    BesideFirstEdge(part.wall, -20, ox, oy);
    BesideFirstEdge(part.wall, 8, ix, iy);
    for (const bool outside : {true, false}) {
      const double ax = outside ? ox : ix, ay = outside ? oy : iy;
      AddCamStage(window_);
      GenerateCutContourPath(window_, SplitChain(part.wall, ax, ay), ax, ay);
      Record(std::string("wire ") + part.name + (outside ? " outside" : " inside"));
    }
    const std::vector<tgCont> open = OpenChain(part.wall);
    double sx = 0, sy = 0, ex = 0, ey = 0;
    StartOf(open, sx, sy);
    EndOf(open, ex, ey);
    for (const bool back : {false, true}) {
      AddCamStage(window_);
      GenerateCutOpenPath(window_, open, sx - 8, sy - 8, ex + 8, ey + 8, back);
      Record(std::string("wire open ") + part.name + (back ? " there and back" : ""));
    }
    AddCamStage(window_);
    const bool ok = GenerateCutCorelessPath(window_, SplitChain(part.wall, ix, iy), ix, iy, 0.2) >= 0;
    Record(std::string("wire coreless ") + part.name + (ok ? "" : " refused"));
  }

  // The generators the rows above leave partly open: mouse milling (a rapid
  // first and in the middle), pocket-out circles from either side with
  // either side of travel, closed line milling, a reversed partial Z level,
  // concentric pockets from the centre and too narrow, a single hole, and
  // arcs written as R words. Kept last: each row starts where the one
  // before left the tool.
  CamJob().Format = MillPostImage().Format();
  for (const bool rapidFirst : {false, true})
    for (const int zFeed : {154, 900}) {
      Tool10(zFeed);
      CamJob().Holes = {{static_cast<std::uint8_t>(0), 0, 0, 0},
                        {static_cast<std::uint8_t>(rapidFirst ? 1 : 0), 30, 0, 0},
                        {static_cast<std::uint8_t>(0), 30, 20, 0},
                        {static_cast<std::uint8_t>(1), 0, 20, 0},
                        {static_cast<std::uint8_t>(0), -10, 5, 0}};
      AddCamStage(window_);
      GenerateMillPointsPath(window_);
      Record(std::string("mouse milling") + (rapidFirst ? " rapid first" : "") + " F" + std::to_string(zFeed));
    }
  CamJob().Holes.clear();
  for (const bool outside : {true, false})
    for (const bool toLeft : {true, false}) {
      Tool10(154);
      CamToLeft = toLeft;
      AddCamStage(window_);
      const bool ok = GenerateOikomiCirclePath(window_, 0, 0, 20, outside ? 60 : 3, outside ? 10 : -4);
      Record(std::string("pocket-out circle ") + (outside ? "outside" : "inside") + (toLeft ? " left" : " right") +
             (ok ? "" : " refused"));
    }
  for (const bool rOut : {false, true}) {
    MillPostImage().SetU8(3052, rOut ? 1 : 0);
    const std::string words = rOut ? " R words" : "";
    for (const Part& part : Parts()) {
      Tool10(154);
      AddCamStage(window_);
      GenerateMillLinePath(window_, Entries(part.wall), true);
      Record(std::string("closed line milling ") + part.name + words);
      std::vector<tgCont> open = OpenChain(part.wall);
      double sx = 0, sy = 0, ex = 0, ey = 0;
      StartOf(open, sx, sy);
      EndOf(open, ex, ey);
      AddCamStage(window_);
      bool ok = GeneratePartialZLevelPath(window_, open, {{0, 0, 0, 0}, {0, -2, -3, 0}, {0, 1.5, -5, 0}}, ex + 8,
                                          ey, sx - 8, sy, true);
      Record(std::string("reversed partial Z level ") + part.name + words + (ok ? "" : " refused"));
      if (!rOut) continue;
      AddCamStage(window_);
      GenerateMillLinePath(window_, OpenChain(part.wall), false);
      Record(std::string("line milling ") + part.name + words);
      double ix = 0, iy = 0;
      BesideFirstEdge(part.wall, 8, ix, iy);
      CamToLeft = true;
      std::vector<tgCont> path = SplitChain(part.wall, ix, iy);
      AddCamStage(window_);
      ok = GenerateOikomiShapePath(window_, path, ix, iy);
      Record(std::string("pocket-out ") + part.name + words + (ok ? "" : " refused"));
    }
  }
  MillPostImage().SetU8(3052, 0);
  for (const auto& [sx, sy, inner] : std::vector<std::tuple<double, double, double>>{
           {0, 0, 20}, {-10, -30, 20}, {0, 0, 44}}) {
    Tool10(154);
    PocketContour& pc = WorkContour2();
    pc.Entries = Entries(Circle(0, 0, 50));
    const std::vector<tgCont> e = Entries(Circle(0, 0, inner));
    pc.Entries.insert(pc.Entries.end(), e.begin(), e.end());
    pc.ChainStarts = {0, 1};
    AddCamStage(window_);
    const bool ok = GenerateConcentricPocketPath(window_, sx, sy);
    Record("concentric pocket from " + std::to_string(sx) + " " + std::to_string(sy) + " inner " +
           std::to_string(inner) + (ok ? "" : " refused"));
  }
  Tool10(154);
  MillCam().ToolNumber = 8, MillCam().ToolIndex = 7;
  AddCamStage(window_);
  GenerateHoleStage(window_, {{0, -5, 7, 0}});
  Record("one hole T8");

  if (std::getenv("QZ_UPDATE_REFERENCES")) {
    std::ofstream out(kDigests, std::ios::binary);
    for (const auto& [name, digest] : made_) out << digest << ' ' << name << '\n';
  }
  std::ifstream in(kDigests, std::ios::binary);
  ASSERT_TRUE(in) << kDigests << " is missing (QZ_UPDATE_REFERENCES=1 records it)";
  std::map<std::string, std::string> recorded;
  std::string line;
  while (std::getline(in, line))
    if (line.size() > 17) recorded[line.substr(17)] = line.substr(0, 16);
  int changed = 0;
  for (const auto& [name, digest] : made_) {
    const auto it = recorded.find(name);
    if (it == recorded.end()) {
      ADD_FAILURE() << "not recorded: " << name;
    } else if (it->second != digest && ++changed <= 20) {
      ADD_FAILURE() << "changed: " << name;
    }
  }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(recorded.size(), made_.size());
}

}  // namespace
}  // namespace qz
