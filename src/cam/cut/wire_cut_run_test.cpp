// The command-line wire-cut run (mill_bench --op wirecut) takes a start
// hole as the contour command does: one on the contour, or nearer it than
// the wire offset, is refused with the command's message and nothing is
// written (it wrote a G41 block that moved nothing, which the window
// refuses); one a few millimetres inside is cut, the offset taken up along
// a move that moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "document/mdi_child.h"
#include "files/drawing_file_v8.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

TEST(WireCutRun, TakesTheStartHoleAsTheContourCommandDoes) {
  const CutPost post = CutPostImage();
  const CutCamState cam = CutCam();
  const CamJobState job = CamJob();
  const testing::ScratchFolder folder("wire-cut-run");
  const std::string drawing = (folder / "plate.ra8").string();
  {
    TMDIChild doc;
    const double pts[][2] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
    for (int i = 0; i < 4; ++i) doc.AddLine(1, 0, 1, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], 1);
    ASSERT_EQ(WriteDrawingV8(doc, drawing), 1);
  }
  const struct {
    double approach;
    bool cut;
  } cases[] = {{0, false}, {0.1, false}, {0.125, false}, {5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.approach);
    const std::filesystem::path out = folder / ("cut" + std::to_string(static_cast<int>(c.approach * 1000)) + ".nc");
    const int code = RunWireCutOnDrawing(drawing, out.string(), 0.125, c.approach, "");
    EXPECT_EQ(code == 0, c.cut);
    EXPECT_EQ(std::filesystem::exists(out), c.cut);
    if (!c.cut) continue;
    // The start hole 5 inside the middle of the first side; the G41 block
    // runs from it to the side.
    const std::vector<std::string> program = ReadLines(out);
    bool rapid = false, on = false;
    for (const std::string& l : program) {
      rapid = rapid || l.find("G00X20.0Y5.0") != std::string::npos;
      on = on || (l.find("G41") != std::string::npos && l.find("X20.0Y0.0") != std::string::npos);
    }
    EXPECT_TRUE(rapid);
    EXPECT_TRUE(on);
  }
  CutPostImage() = post;
  CutCam() = cam;
  CamJob() = job;
}

}  // namespace
}  // namespace qz
