// What mill_bench mills of a drawing file is what a user mills: a DXF read
// as File > Open reads it (LWPOLYLINE bulges as arcs, so a Z-level pass
// writes G02/G03 blocks), a pocket refused where the drawing holds what the
// pocket cannot take (an ellipse wall round an island, a loose line, an
// island outside the wall), and the pocket's residual check made against
// every closed loop of the drawing, found apart from the milling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/drawing_check_test_support.h"
#include "cam/mill/drawing_milling.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/nc_feed_check_test_support.h"
#include "document/mdi_child.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

using DxfGroups = std::vector<std::pair<int, std::string>>;

// A DXF file of the entities (R2000, nothing but the header and the
// entities section).
std::string WriteTestDxf(const testing::ScratchFolder& folder, const std::string& name, const DxfGroups& entities) {
  DxfGroups all{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "4"},
             {0, "ENDSEC"},  {0, "SECTION"}, {2, "ENTITIES"}};
  all.insert(all.end(), entities.begin(), entities.end());
  all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  const std::string path = (folder / name).string();
  std::ofstream out(path, std::ios::binary);
  for (const auto& [code, value] : all) out << code << "\r\n" << value << "\r\n";
  return path;
}

std::string DxfNum(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// A closed LWPOLYLINE: the vertices with the bulge to the next one.
DxfGroups DxfPolyline(const std::vector<std::array<double, 3>>& vertices) {
  DxfGroups g{{0, "LWPOLYLINE"}, {8, "0"}, {90, std::to_string(vertices.size())}, {70, "1"}};
  for (const auto& v : vertices) {
    g.push_back({10, DxfNum(v[0])});
    g.push_back({20, DxfNum(v[1])});
    if (v[2] != 0) g.push_back({42, DxfNum(v[2])});
  }
  return g;
}

// A plate 100 x 60 with corners of R10, all four as bulges.
DxfGroups DxfRoundedPlate() {
  const double b = std::tan(3.141592653589793 / 8);
  return DxfPolyline({{10, 0, 0}, {90, 0, b}, {100, 10, 0}, {100, 50, b},
                   {90, 60, 0}, {10, 60, b}, {0, 50, 0}, {0, 10, b}});
}
DxfGroups DxfCircle(double cx, double cy, double r) {
  return {{0, "CIRCLE"}, {8, "0"}, {10, DxfNum(cx)}, {20, DxfNum(cy)}, {30, "0"}, {40, DxfNum(r)}};
}
// A whole ellipse about (cx, cy), semi-axes a along x and b.
DxfGroups DxfEllipse(double cx, double cy, double a, double b) {
  return {{0, "ELLIPSE"}, {8, "0"}, {10, DxfNum(cx)}, {20, DxfNum(cy)}, {30, "0"}, {11, DxfNum(a)}, {21, "0"},
          {31, "0"},      {40, DxfNum(b / a)}, {41, "0"}, {42, DxfNum(2 * 3.141592653589793)}};
}
DxfGroups DxfLine(double x1, double y1, double x2, double y2) {
  return {{0, "LINE"}, {8, "0"}, {10, DxfNum(x1)}, {20, DxfNum(y1)}, {30, "0"}, {11, DxfNum(x2)}, {21, DxfNum(y2)}, {31, "0"}};
}
DxfGroups DxfCat(std::initializer_list<DxfGroups> parts) {
  DxfGroups out;
  for (const DxfGroups& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class DrawingMilling : public ::testing::Test {
 protected:
  void SetUp() override {
    MillPostImage() = MakeDefaultMillPost();
    ClearCamStages();
  }
  void TearDown() override {
    MillPostImage() = post_;
    MillCam() = cam_;
    CamJob() = job_;
  }
  testing::ScratchFolder folder_{"drawing-milling"};

 private:
  MillPost post_ = MillPostImage();
  MillCamState cam_ = MillCam();
  CamJobState job_ = CamJob();
};

int BlocksWith(const std::vector<std::string>& program, const char* code) {
  int n = 0;
  for (const std::string& l : program) n += l.find(code) != std::string::npos;
  return n;
}

// The bench read a DXF through the CAD library, where a bulge came as
// chords: a Z-level pass of a plate wrote hundreds of G01 blocks round its
// corners. Read as File > Open reads it, each corner is one arc, on every
// level.
TEST_F(DrawingMilling, AZLevelPassOfAPlateOfBulgesRoundsItsCornersWithArcs) {
  const std::string path = WriteTestDxf(folder_, "plate.dxf", DxfRoundedPlate());
  TMDIChild w;
  std::string error;
  ASSERT_TRUE(ReadDrawingToMill(w, path, DxfRoad::kOpen, error)) << error;
  DrawingMillJob job;
  job.Kind = DrawingMillJob::Op::kZLevel;
  job.Tool = 6, job.Depth = 4, job.Step = 2;
  DrawingMillResult r;
  ASSERT_TRUE(MillDrawing(w, job, r)) << r.Error;
  const int arcs = BlocksWith(r.Program, "G02") + BlocksWith(r.Program, "G03");
  EXPECT_GE(arcs, 2 * 4);  // the four corners on both levels
  EXPECT_LT(BlocksWith(r.Program, "G01"), 40);
  EXPECT_LT(r.Program.size(), 120u);
}

// The pocket takes a drawing only whole: an ellipse wall round an island
// circle was pocketed inside the island (the circle taken as the wall) and
// reported clean; a spline File > Open does not bring, a line on no closed
// contour and an island outside the wall would be left out of the region
// too.
TEST_F(DrawingMilling, APocketOfWhatTheDrawingDoesNotHoldWholeIsRefused) {
  struct Drawing {
    const char* name;
    DxfGroups entities;
    const char* why;
  };
  const std::vector<Drawing> drawings = {
      {"ellipse wall round an island", DxfCat({DxfEllipse(50, 30, 60, 40), DxfCircle(50, 30, 10)}), "ellipse"},
      {"island round an ellipse", DxfCat({DxfCircle(50, 30, 70), DxfEllipse(50, 30, 20, 10)}), "ellipse"},
      {"loose line", DxfCat({DxfRoundedPlate(), DxfLine(20, 20, 40, 40)}), "not on a closed contour"},
      {"island outside the wall", DxfCat({DxfRoundedPlate(), DxfCircle(150, 30, 10)}), "outside the largest"},
  };
  {
    // A fit-point spline wall round the island: File > Open's road does not
    // bring the spline, so the drawing is refused at the reading.
    SCOPED_TRACE("spline wall round an island");
    DxfGroups spline{{0, "SPLINE"}, {8, "0"}, {70, "11"}, {71, "3"}, {72, "0"}, {73, "0"}, {74, "5"}};
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}})
      spline.insert(spline.end(), {{11, DxfNum(x)}, {21, DxfNum(y)}, {31, "0"}});
    const std::string path = WriteTestDxf(folder_, "spline.dxf", DxfCat({spline, DxfCircle(50, 30, 10)}));
    TMDIChild w;
    std::string error;
    EXPECT_FALSE(ReadDrawingToMill(w, path, DxfRoad::kOpen, error));
    EXPECT_NE(error.find("SPLINE"), std::string::npos) << error;
  }
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.name);
    const std::string path = WriteTestDxf(folder_, "refused.dxf", d.entities);
    TMDIChild w;
    std::string error;
    ASSERT_TRUE(ReadDrawingToMill(w, path, DxfRoad::kOpen, error)) << error;
    DrawingMillJob job;
    job.Kind = DrawingMillJob::Op::kPocket;
    job.Tool = 6, job.Depth = 3, job.Step = 3;
    DrawingMillResult r;
    EXPECT_FALSE(MillDrawing(w, job, r));
    EXPECT_NE(r.Error.find(d.why), std::string::npos) << r.Error;
    EXPECT_TRUE(r.Program.empty());
    EXPECT_TRUE(CamJob().Stages.empty());
  }
}

// The pocket's check is made against every closed loop of the drawing: a
// plate with an island passes; the program that pockets only the island
// circle, checked against the drawing of an ellipse round that circle,
// leaves the ellipse's material and cuts into the island (checked against
// the region the milling chose it was clean).
TEST_F(DrawingMilling, ThePocketIsCheckedAgainstEveryClosedLoopOfTheDrawing) {
  DrawingMillJob job;
  job.Kind = DrawingMillJob::Op::kPocket;
  job.Tool = 6, job.Depth = 3, job.Step = 3;
  testing_support::ResidualOptions o;
  o.tool_radius = 3;
  o.cut_z = -3;
  {
    TMDIChild w;
    std::string error;
    ASSERT_TRUE(ReadDrawingToMill(w, WriteTestDxf(folder_, "plate.dxf", DxfCat({DxfRoundedPlate(), DxfCircle(50, 30, 10)})),
                                  DxfRoad::kOpen, error))
        << error;
    DrawingMillResult r;
    ASSERT_TRUE(MillDrawing(w, job, r)) << r.Error;
    const testing_support::DrawingLoops loops = testing_support::LoopsOfDrawing(w);
    EXPECT_EQ(loops.loops, 2);
    EXPECT_EQ(loops.loose, 0);
    const testing_support::ResidualReport report = testing_support::CheckPocketAgainstDrawing(w, r.Program, o);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_LE(report.largest_patch, 0.05) << testing_support::DescribeResidual(report);
    EXPECT_LE(report.gouge, 0.01) << testing_support::DescribeResidual(report);
    EXPECT_GT(report.cutting_moves, 0);
  }
  TMDIChild island;
  std::string error;
  ASSERT_TRUE(ReadDrawingToMill(island, WriteTestDxf(folder_, "island.dxf", DxfCircle(50, 30, 10)), DxfRoad::kOpen, error));
  DrawingMillResult r;
  ASSERT_TRUE(MillDrawing(island, job, r)) << r.Error;
  TMDIChild ellipse;
  ASSERT_TRUE(ReadDrawingToMill(
      ellipse, WriteTestDxf(folder_, "ellipse.dxf", DxfCat({DxfEllipse(50, 30, 60, 40), DxfCircle(50, 30, 10)})),
      DxfRoad::kOpen, error));
  const testing_support::ResidualReport report = testing_support::CheckPocketAgainstDrawing(ellipse, r.Program, o);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_GT(report.residual_area, 3000) << testing_support::DescribeResidual(report);  // most of the ellipse's 7,540
  EXPECT_GT(report.gouge, 5) << testing_support::DescribeResidual(report);            // into the island
}

// A keyhole: head R15 about (0, 35), neck 10 wide down to y 0, the neck's
// corners on the head's circle; the LWPOLYLINE starts with the head's arc.
DxfGroups DxfKeyholeFromItsHead() {
  const double pi = 3.141592653589793, half = std::asin(5.0 / 15), neck = 35 - std::sqrt(200.0);
  const double bulge = std::tan((2 * pi - 2 * half) / 4);
  return DxfPolyline({{5, neck, bulge}, {-5, neck, 0}, {-5, 0, 0}, {5, 0, 0}});
}

// A tool wider than the neck still fits the head: the tool-centre circle
// R(15 - r) keeps exactly r from the neck's corners. The run approaches
// from one diameter inside the middle of the head's arc (below the head's
// centre for these tools, so the chain is split at the arc's nearer end)
// and mills the head whole, clear of the keyhole's wall. A tool of 22 or
// more would come down there outside its circle, into the wall: that is
// refused and said, as a tool no part of the keyhole takes (D30) is,
// rather than milling the outside of the next element.
TEST_F(DrawingMilling, AKeyholesInsideIsMilledWhereverTheToolFitsItsHead) {
  const std::string path = WriteTestDxf(folder_, "keyhole.dxf", DxfKeyholeFromItsHead());
  for (const double tool : {16.0, 18.0, 20.0, 22.0, 25.0}) {
    SCOPED_TRACE(tool);
    TMDIChild w;
    std::string error;
    ASSERT_TRUE(ReadDrawingToMill(w, path, DxfRoad::kOpen, error)) << error;
    DrawingMillJob job;
    job.Kind = DrawingMillJob::Op::kContour;
    job.Tool = tool, job.Depth = 5, job.Step = 5;
    DrawingMillResult r;
    testing_support::ResidualOptions o;
    o.tool_radius = tool / 2;
    o.cut_z = -5;
    o.cell = 0.05;
    if (!MillDrawing(w, job, r)) {
      EXPECT_GE(tool, 22);
      EXPECT_NE(r.Error.find("element 1: the tool would cut into the part"), std::string::npos) << r.Error;
      EXPECT_TRUE(r.Program.empty());
      // Coming down one diameter inside the head's top cuts the wall.
      char at[80];
      std::snprintf(at, sizeof at, "G90G00X0.0Y%.4fZ3.0", 50 - tool);
      const testing_support::ResidualReport down =
          testing_support::CheckPocketAgainstDrawing(w, {at, "G01Z-5.0"}, o);
      EXPECT_GT(down.plunge_gouge, 0.5) << testing_support::DescribeResidual(down);
      continue;
    }
    EXPECT_LE(tool, 20);
    EXPECT_LT(std::hypot(r.Ax, r.Ay - 35), 15 - tool / 2) << r.Ax << "," << r.Ay;  // inside the head
    const testing_support::ResidualReport report = testing_support::CheckPocketAgainstDrawing(w, r.Program, o);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_GT(report.cutting_moves, 0);
    EXPECT_LE(report.gouge, 0.003) << testing_support::DescribeResidual(report);
    EXPECT_EQ(report.plunge_gouge, 0) << testing_support::DescribeResidual(report);
    EXPECT_EQ(report.low_rapids, 0);
    // The head is all the tool can reach, and all of it is cut.
    EXPECT_LE(report.largest_patch, 0.05) << testing_support::DescribeResidual(report);
  }
  TMDIChild w;
  std::string error;
  ASSERT_TRUE(ReadDrawingToMill(w, path, DxfRoad::kOpen, error)) << error;
  DrawingMillJob job;
  job.Kind = DrawingMillJob::Op::kContour;
  job.Tool = 30, job.Depth = 5, job.Step = 5;
  DrawingMillResult r;
  EXPECT_FALSE(MillDrawing(w, job, r));
  EXPECT_NE(r.Error.find("element 1:"), std::string::npos) << r.Error;
  EXPECT_NE(r.Error.find("does not fit"), std::string::npos) << r.Error;
  EXPECT_TRUE(r.Program.empty());
}

// The keyhole pocketed with a D20, contour-parallel and zigzag: after the
// last cut the tool was sent by a rapid to where it already stood. Read by
// the tests' own modal reader, no block of either program moves nothing,
// every cut runs at the cutting feed and every plunge at the plunge feed;
// the head is cleared clean.
TEST_F(DrawingMilling, AKeyholesPocketWritesNoBlockThatMovesNothing) {
  const std::string path = WriteTestDxf(folder_, "keyhole.dxf", DxfKeyholeFromItsHead());
  for (const bool zigzag : {false, true}) {
    SCOPED_TRACE(zigzag ? "zigzag" : "contour-parallel");
    TMDIChild w;
    std::string error;
    ASSERT_TRUE(ReadDrawingToMill(w, path, DxfRoad::kOpen, error)) << error;
    DrawingMillJob job;
    job.Kind = DrawingMillJob::Op::kPocket;
    job.Tool = 20, job.Depth = 6, job.Step = 3, job.Zigzag = zigzag;
    DrawingMillResult r;
    ASSERT_TRUE(MillDrawing(w, job, r)) << r.Error;
    const testing_support::FeedReport feeds =
        testing_support::CheckFeeds(r.Program, MillPostImage().Feed(0, 0), MillCam().Info.ZFeed);
    EXPECT_TRUE(feeds.Faults.empty()) << feeds.Describe();
    EXPECT_GT(feeds.Cuts, 0);
    EXPECT_GE(feeds.Plunges, 2);  // a level each, and more for zigzag rows
    testing_support::ResidualOptions o;
    o.tool_radius = 10;
    o.cut_z = -6;
    const testing_support::ResidualReport report = testing_support::CheckPocketAgainstDrawing(w, r.Program, o);
    EXPECT_LE(report.gouge, 0.003) << testing_support::DescribeResidual(report);
    EXPECT_LE(report.largest_patch, 0.05) << testing_support::DescribeResidual(report);
  }
}

}  // namespace
}  // namespace qz
