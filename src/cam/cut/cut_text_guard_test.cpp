// A guard for changes to how the wire-cut generators are built: the NC
// text, the display segments, the machining length and where the wire is
// left of every wire cut this test makes (the open chain, there and back,
// the coreless cut, the taper by two shapes, the initial point and the
// option stages, each on the corpus parts of the milling tests and under
// three sets of job and post values) stay what they were when the digests
// in cut_text_digests.txt were recorded. Here, and only here, our own
// earlier output is the expectation: the checks of what is right are the
// wire backplot tests. QZ_UPDATE_REFERENCES=1 records the digests anew (for
// a change that means to alter the output; say why in its commit).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "cam/mill/mill_corpus_test_support.h"
#include "document/mdi_child.h"

namespace qz {
namespace {

const std::string kDigests = std::string(QZ_SOURCE_DIR) + "/src/cam/cut/cut_text_digests.txt";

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

// The job and post values a run is made under.
struct Setting {
  const char* name;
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

const Setting kSettings[] = {
    {"default", true, 0, -1, false, 0, false, false, true, 3, 2.0},
    {"G42 angle R work-offset", false, 4, 7, true, 1.5, true, true, true, 4, 3.5},
    {"no stop integer words", true, 1, -1, true, 0, true, false, false, 3, 0},
};

class CutTextGuard : public ::testing::Test {
 protected:
  void TearDown() override {
    CutPostImage() = cutPost_;
    CutCam() = cutCam_;
    CamJob() = job_;
    CamTab() = tab_;
  }
  void Apply(const Setting& s) {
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
    CamTab() = CamTabHooks{};
  }
  // A new stage with the wire standing at a place of its own.
  void NewStage() {
    AddCamStage(window_);
    CamJob().ToolX = -5;
    CamJob().ToolY = -7;
  }
  // The last stage's NC lines, display segments, length and the wire's
  // place after it, as three digests.
  void Record(const std::string& name, double length) {
    ASSERT_FALSE(CamJob().Stages.empty()) << name;
    const tgCamStge& stage = CamJob().Stages.back();
    Digest nc, display, ends;
    for (const std::string& l : stage.Lines) nc.Add(l);
    for (const std::string& l : stage.Lines2) nc.Add(l);
    for (const tgClData& s : stage.Segments) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "%d %d %.6f %.6f %.6f %.6f %.6f %.6f", s.Type, s.Pen, s.V[0], s.V[1], s.V[2],
                    s.V[3], s.V[4], s.V[5]);
      display.Add(buf);
    }
    char buf[200];
    std::snprintf(buf, sizeof buf, "%.9f %.9f %.9f %.9f", length, stage.Length, CamJob().ToolX, CamJob().ToolY);
    ends.Add(buf);
    ASSERT_EQ(made_.count(name + " [nc]"), 0u) << name;
    made_[name + " [nc]"] = nc.Hex();
    made_[name + " [display]"] = display.Hex();
    made_[name + " [length]"] = ends.Hex();
  }
  TMDIChild window_;
  std::map<std::string, std::string> made_;

 private:
  CutPost cutPost_ = CutPostImage();
  CutCamState cutCam_ = CutCam();
  CamJobState job_ = CamJob();
  CamTabHooks tab_ = CamTab();
};

// The loop moved by (dx, dy) and scaled by `k` about its first vertex.
testing_support::CheckLoop Moved(const testing_support::CheckLoop& loop, double k, double dx, double dy) {
  testing_support::CheckLoop out = loop;
  for (auto& v : out) {
    v.x = loop[0].x + k * (v.x - loop[0].x) + dx;
    v.y = loop[0].y + k * (v.y - loop[0].y) + dy;
  }
  return out;
}

TEST_F(CutTextGuard, EveryWireCutOfTheCorpusIsWrittenAndShownAsBefore) {
  using namespace mill_corpus;
  for (const Setting& s : kSettings) {
    const std::string tail = std::string(" (") + s.name + ")";
    for (const Part& part : Parts()) {
      Apply(s);
      double ox = 0, oy = 0, ix = 0, iy = 0;
      BesideFirstEdge(part.wall, -20, ox, oy);
      BesideFirstEdge(part.wall, 8, ix, iy);
      // The open chain of the wall, one way and there and back.
      const std::vector<tgCont> open = OpenChain(part.wall);
      double sx = 0, sy = 0, ex = 0, ey = 0;
      StartOf(open, sx, sy);
      EndOf(open, ex, ey);
      for (const bool back : {false, true}) {
        NewStage();
        const double length = GenerateCutOpenPath(window_, open, sx - 8, sy - 8, ex + 8, ey + 8, back);
        Record(std::string("open ") + part.name + (back ? " there and back" : "") + tail, length);
      }
      // Coreless from inside at a fine and a coarse pitch, and from outside
      // (refused).
      for (const double pitch : {0.2, 1.5}) {
        NewStage();
        const double length = GenerateCutCorelessPath(window_, SplitChain(part.wall, ix, iy), ix, iy, pitch);
        Record(std::string("coreless ") + part.name + " pitch " + std::to_string(pitch) + tail, length);
      }
      NewStage();
      Record(std::string("coreless outside ") + part.name + tail,
             GenerateCutCorelessPath(window_, SplitChain(part.wall, ox, oy), ox, oy, 0.2));
      // Taper: the upper shape moved, and scaled, from outside and inside;
      // and an upper shape that does not correspond (refused).
      for (const bool outside : {true, false}) {
        const double ax = outside ? ox : ix, ay = outside ? oy : iy;
        const std::vector<tgCont> lower = SplitChain(part.wall, ax, ay);
        struct Upper {
          const char* name;
          double k, dx, dy;
        };
        for (const Upper& u : {Upper{"moved", 1, 0.8, -0.3}, Upper{"scaled", 0.97, 0.4, 0.2}}) {
          const testing_support::CheckLoop wall = Moved(part.wall, u.k, u.dx, u.dy);
          const double bx = part.wall[0].x + u.k * (ax - part.wall[0].x) + u.dx;
          const double by = part.wall[0].y + u.k * (ay - part.wall[0].y) + u.dy;
          NewStage();
          bool matched = false;
          const double length = GenerateCutTaperPath(window_, lower, SplitChain(wall, bx, by), ax, ay, matched);
          Record(std::string("taper ") + part.name + " " + u.name + (outside ? " outside" : " inside") +
                     (matched ? "" : " refused") + tail,
                 length);
        }
      }
      NewStage();
      bool matched = true;
      const double length = GenerateCutTaperPath(window_, SplitChain(part.wall, ix, iy), open, ix, iy, matched);
      Record(std::string("taper ") + part.name + " unlike" + (matched ? "" : " refused") + tail, length);
    }
    // The initial point and the option stages (each adds its own stage).
    Apply(s);
    NewStage();
    GenerateCutInitialPoint(window_, 12.5, -3.25);
    Record("initial point" + tail, 0);
    CamJob().ToolX = 4, CamJob().ToolY = 9;
    AddOption1Stage(window_);
    Record("option 1" + tail, 0);
    AddOption2Stage(window_);
    Record("option 2" + tail, 0);
    // Outside the CUT job an option adds nothing.
    CamJob().CamMode = 0;
    const std::size_t stages = CamJob().Stages.size();
    AddOption1Stage(window_);
    AddOption2Stage(window_);
    EXPECT_EQ(CamJob().Stages.size(), stages) << s.name;
  }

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
