// The milling generators' shared steps, written without a window.
#include "cam/mill/mill_contour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/open_chain_offset.h"
#include "cam/mill/nc_backplot_test_support.h"
#include "cam/nc_words.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "support/language_texts.h"
#include "support/open_path_check.h"
#include "support/residual_check.h"

namespace qz {
namespace {

// The program's own milling texts, so that a message shown says which
// one it is (without them every id reads as the missing-text mark).
struct MillTexts : MainWindowState {
  MillTexts() {
    testing::LoadLanguageTexts(MessageTable, "mill");
    testing::LoadLanguageTexts(MessageTable, "mill-leads");
  }
};

// The job, the post and the milling values are the program
// run's own: a test leaves them as it found them.
class MillGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    installed_ = InstalledMainState;
    InstalledMainState = &texts_;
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
    InstalledMainState = installed_;
    MillPostImage() = post_;
    MillCam() = cam_;
    CamJob() = job_;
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
  MillTexts texts_;
  MainWindowState* installed_ = nullptr;
  MillPost post_ = MillPostImage();
  MillCamState cam_ = MillCam();
  CamJobState job_ = CamJob();
};

// A Z level of no offset cuts the very pass a closed contour's last pass
// cuts: the same lead-in and lead-out, line or arcs, on either side, with
// I and J or with R.
TEST_F(MillGenerator, AZLevelLeadsInAndOutLikeAContourPass) {
  TMDIChild w;
  double sx = 0, sy = 0, u = 0;
  ContourElementEnds(Rectangle().front(), sx, sy, u, u);
  for (const bool rOut : {false, true})
    for (const bool toLeft : {false, true})
      for (const MillApproach approach : {MillApproach::kLine, MillApproach::kArcIn, MillApproach::kArcInOut}) {
        // The tool outside the rectangle: on the left of the path run the
        // other way round.
        std::vector<tgCont> path = Rectangle();
        if (toLeft) ReverseContour(path);
        SCOPED_TRACE(::testing::Message() << "R " << rOut << " left " << toLeft << " approach "
                                          << static_cast<int>(approach));
        MillPostImage().SetU8(3052, rOut ? 1 : 0);
        MillCam().Approach = approach;
        AddCamStage();
        EXPECT_TRUE(GenerateMillContourPath(path, 50, -20, sx, sy, false, toLeft));
        const std::vector<std::string> contour = PassAtDepth("-5.0");
        AddCamStage();
        std::vector<tgCont> level = path;
        EXPECT_TRUE(GenerateZLevelPath(level, {tgHole{0, 0, -5, 0}}, 50, -20, toLeft));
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
  AddCamStage();
  ASSERT_TRUE(GenerateMillContourPath(path, 50, -20, sx, sy, false, false));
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

// A drawn loop (bulge polyline) as the chain the contour command works on.
std::vector<tgCont> LeadEntries(const testing_support::CheckLoop& loop) {
  std::vector<tgCont> out;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const testing_support::CheckVertex& a = loop[i];
    const testing_support::CheckVertex& b = loop[(i + 1) % loop.size()];
    tgCont e;
    if (a.bulge == 0) {
      e.Kind = 1;
      e.G[0] = a.x, e.G[1] = a.y, e.G[2] = b.x, e.G[3] = b.y;
    } else {
      const double dx = b.x - a.x, dy = b.y - a.y, sweep = 4 * std::atan(a.bulge);
      const double k = 0.5 / std::tan(sweep / 2);
      const double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k;
      const bool ccw = a.bulge > 0;
      e.Kind = ccw ? 3 : 2;
      e.G[0] = cx, e.G[1] = cy, e.G[2] = std::hypot(a.x - cx, a.y - cy);
      e.G[3] = std::atan2((ccw ? a.y : b.y) - cy, (ccw ? a.x : b.x) - cx);
      e.G[4] = e.G[3] + std::fabs(sweep);
    }
    out.push_back(e);
  }
  return out;
}

// The program lines of the last stage as a control reads them.
std::vector<std::string> LastStageProgram() {
  std::vector<std::string> program;
  for (const std::string& l : CamJob().Stages.back().Lines)
    if (l.size() > 6 && l[5] != 'T') program.push_back(l.substr(6));
  return program;
}

// Lead arcs in and out on a family of parts: a keyhole and an L milled
// round the outside, a part of bulge arcs, a slot and a notched pocket
// milled inside, tools from small to just fitting, the approach point
// beside every entry at its start, middle and end (so the offset trims
// some first entries and S moves to a corner), square to the path and
// aslant. The cut simulation takes the part's frame as the region (the part
// an island outside, the pocket's wall inside): no lead may cut into the
// part, no rapid run below the top, and every plunge stay clear.
TEST_F(MillGenerator, LeadArcsTouchThePathAndNeverCutIntoThePart) {
  using testing_support::CheckLoop;
  const double head = 30 - std::sqrt(15.0 * 15 - 5 * 5);  // where the keyhole's neck meets its R15 head
  struct Part {
    const char* name;
    CheckLoop loop;  // counter-clockwise
    bool outside;
    std::vector<double> tools;
  };
  const std::vector<Part> parts = {
      {"keyhole", {{-5, 0, 0}, {5, 0, 0}, {5, head, std::tan((2 * kPi - 2 * std::asin(5.0 / 15)) / 4)}, {-5, head, 0}},
       true, {4, 10, 20}},
      {"L", {{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {10, 10, 0}, {10, 40, 0}, {0, 40, 0}}, true, {4, 12, 20}},
      {"bulges", {{0, 0, 0.4}, {20, 0, 0}, {20, 12, -0.6}, {8, 12, 0}, {0, 8, 0.2}}, true, {6, 10}},
      {"slot", {{0, 0, 0}, {40, 0, 1}, {40, 16, 0}, {0, 16, 1}}, false, {4, 10, 15.5}},
      {"notched pocket", {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {25, 30, 0}, {25, 18, 0}, {15, 18, 0}, {15, 30, 0},
                          {0, 30, 0}}, false, {4, 8, 11.5}},
  };
  int programs = 0, arcLeads = 0;
  for (const Part& part : parts) {
    testing_support::CheckRegion region;
    if (part.outside) {
      region.wall = {{-70, -70, 0}, {110, -70, 0}, {110, 110, 0}, {-70, 110, 0}};
      region.islands.push_back(part.loop);
    } else {
      region.wall = part.loop;
    }
    const std::vector<tgCont> drawn = LeadEntries(part.loop);
    for (const double tool : part.tools)
      for (std::size_t first = 0; first < drawn.size(); ++first)
        for (const double along : {0.1, 0.5, 0.9})
          for (const double slant : {0.0, 0.8, -0.8})
            for (const MillApproach approach : {MillApproach::kArcInOut}) {
              std::vector<tgCont> path(drawn.begin() + static_cast<std::ptrdiff_t>(first), drawn.end());
              path.insert(path.end(), drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(first));
              // The approach point: beside the entry on the free side, the
              // tool radius and 3 mm off, moved along by `slant` of that.
              const tgCont& e = path.front();
              double px = 0, py = 0, tx = 0, ty = 0;
              if (e.Kind == 1) {
                px = e.G[0] + along * (e.G[2] - e.G[0]), py = e.G[1] + along * (e.G[3] - e.G[1]);
                const double l = std::hypot(e.G[2] - e.G[0], e.G[3] - e.G[1]);
                tx = (e.G[2] - e.G[0]) / l, ty = (e.G[3] - e.G[1]) / l;
              } else {
                double from = e.Kind == 3 ? e.G[3] : e.G[4], sweep = e.G[4] - e.G[3];
                const double t = e.Kind == 3 ? from + along * sweep : from - along * sweep;
                px = e.G[0] + e.G[2] * std::cos(t), py = e.G[1] + e.G[2] * std::sin(t);
                tx = e.Kind == 3 ? -std::sin(t) : std::sin(t), ty = e.Kind == 3 ? std::cos(t) : -std::cos(t);
              }
              // Counter-clockwise loops: the outside is on the right.
              const double nx = part.outside ? ty : -ty, ny = part.outside ? -tx : tx;
              const double off = tool / 2 + 3;
              const double ax = px + off * (nx + slant * tx), ay = py + off * (ny + slant * ty);
              // Only approach points whose foot lies on the entry (the
              // command's own condition).
              if (e.Kind == 1) {
                const double t = ((ax - e.G[0]) * tx + (ay - e.G[1]) * ty) / std::hypot(e.G[2] - e.G[0], e.G[3] - e.G[1]);
                if (t <= 0 || t >= 1) continue;
              } else {
                double rel = std::fmod(std::atan2(ay - e.G[1], ax - e.G[0]) - e.G[3], 2 * kPi);
                if (rel < 0) rel += 2 * kPi;
                if (rel <= 0 || rel >= e.G[4] - e.G[3]) continue;
              }
              SCOPED_TRACE(::testing::Message() << part.name << " D" << tool << " from entry " << first << " at "
                                                << along << " slant " << slant << " A " << ax << "," << ay
                                                << " approach " << static_cast<int>(approach));
              // Only approach points where the tool may come down.
              testing_support::ResidualOptions options;
              options.tool_radius = tool / 2;
              options.cut_z = -5;
              options.surface_z = 0;
              options.cell = 0.5;  // only gouges are looked at: they come from the drawn pieces
              const std::vector<std::string> down = {"G90G00X" + std::to_string(ax) + "Y" + std::to_string(ay) +
                                                         "Z3.",
                                                     "G01Z-5."};
              if (testing_support::CheckResidual(down, region, options).gouge > 0) continue;
              MillCam().ToolDiameter = tool;
              MillCam().Approach = approach;
              const bool toLeft = !part.outside;
              SplitContourAtPoint(path, ax, ay);
              if (!OffsetClosedContour(path, tool / 2, toLeft)) continue;  // the tool does not fit
              double sx = 0, sy = 0, u = 0;
              ContourElementEnds(path.front(), sx, sy, u, u);
              if (std::hypot(ax - sx, ay - sy) < 0.2 * tool) continue;  // the command's own refusal
              TMDIChild w;
              AddCamStage();
              ASSERT_TRUE(GenerateMillContourPath(path, ax, ay, sx, sy, false, toLeft));
              const std::vector<std::string> program = LastStageProgram();
              const testing_support::ResidualReport r = testing_support::CheckResidual(program, region, options);
              ++programs;
              EXPECT_TRUE(r.errors.empty()) << r.errors.front();
              EXPECT_LT(r.gouge, 0.003) << testing_support::DescribeResidual(r);
              EXPECT_EQ(r.low_rapids, 0) << testing_support::DescribeResidual(r);
              EXPECT_EQ(r.plunges, 1);
              EXPECT_EQ(r.plunge_gouge, 0);
              // The arc in ends at S, tangent to the path's first move.
              const auto in = std::find_if(program.begin(), program.end(), [&](const std::string& l) {
                return l.rfind(toLeft ? "G03" : "G02", 0) == 0;
              });
              if (in != program.end() && in->find(NcWordX(sx, NcSettingsOfJob())) != std::string::npos) ++arcLeads;
            }
  }
  EXPECT_GT(programs, 300);
  // Most leads still are arcs: only where the part leaves no room is one straight.
  EXPECT_GT(arcLeads, programs * 3 / 4);
}

// An approach point anywhere on the tool's side of the picked line: beyond
// the far wall of a keyhole's neck (the lead arcs do not fit, and a
// straight lead would run through the wall into the head), in a neck or a
// slot narrower than the tool (the plunge itself cuts the far wall), or
// clear. Straight or arc leads, a program is made only where nothing of it
// cuts into the part, by the cut simulation; every refusal is one where
// coming down at A or running straight from A to S cuts into it.
TEST_F(MillGenerator, NoApproachPointBringsTheToolIntoThePart) {
  using testing_support::CheckLoop;
  const double head = 30 - std::sqrt(15.0 * 15 - 5 * 5);
  struct Part {
    const char* name;
    CheckLoop loop;  // counter-clockwise
    bool outside;
    double tool;
  };
  const std::vector<Part> parts = {
      {"keyhole", {{-5, 0, 0}, {5, 0, 0}, {5, head, std::tan((2 * kPi - 2 * std::asin(5.0 / 15)) / 4)}, {-5, head, 0}},
       false, 20},
      {"keyhole, a tool that fits the neck", {{-5, 0, 0}, {5, 0, 0}, {5, head, std::tan((2 * kPi - 2 * std::asin(5.0 / 15)) / 4)}, {-5, head, 0}},
       false, 8},
      {"slot", {{0, 0, 0}, {40, 0, 1}, {40, 12, 0}, {0, 12, 1}}, false, 10},
      {"U-notch", {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {24, 30, 0}, {24, 10, 0}, {16, 10, 0}, {16, 30, 0}, {0, 30, 0}},
       true, 10},
  };
  int made = 0, refused = 0;
  for (const Part& part : parts) {
    testing_support::CheckRegion region;
    if (part.outside) {
      region.wall = {{-70, -70, 0}, {110, -70, 0}, {110, 110, 0}, {-70, 110, 0}};
      region.islands.push_back(part.loop);
    } else {
      region.wall = part.loop;
    }
    testing_support::ResidualOptions options;
    options.tool_radius = part.tool / 2;
    options.cut_z = -5;
    options.surface_z = 0;
    options.cell = 1.0;  // only gouges are looked at: they come from the drawn pieces
    const std::vector<tgCont> drawn = LeadEntries(part.loop);
    for (std::size_t first = 0; first < drawn.size(); ++first) {
      if (drawn[first].Kind != 1) continue;
      std::vector<tgCont> chain(drawn.begin() + static_cast<std::ptrdiff_t>(first), drawn.end());
      chain.insert(chain.end(), drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(first));
      const tgCont& e = chain.front();
      const double l = std::hypot(e.G[2] - e.G[0], e.G[3] - e.G[1]);
      const double tx = (e.G[2] - e.G[0]) / l, ty = (e.G[3] - e.G[1]) / l;
      for (double ax = -25; ax <= 60; ax += 5)
        for (double ay = -25; ay <= 55; ay += 5) {
          // The command's own conditions: the foot on the line, A on the
          // tool's side of it, and S not too near.
          const double along = ((ax - e.G[0]) * tx + (ay - e.G[1]) * ty) / l;
          const double side = -(ax - e.G[0]) * ty + (ay - e.G[1]) * tx;  // > 0: left
          if (along <= 0 || along >= 1 || (side > 0) == part.outside || std::fabs(side) < 0.5) continue;
          std::vector<tgCont> path = chain;
          SplitContourAtPoint(path, ax, ay);
          if (!OffsetClosedContour(path, part.tool / 2, !part.outside)) continue;
          double sx = 0, sy = 0, u = 0;
          ContourElementEnds(path.front(), sx, sy, u, u);
          if (std::hypot(ax - sx, ay - sy) < 0.2 * part.tool) continue;
          for (const MillApproach approach : {MillApproach::kLine, MillApproach::kArcInOut}) {
            SCOPED_TRACE(::testing::Message() << part.name << " from entry " << first << " A " << ax << "," << ay
                                              << " approach " << static_cast<int>(approach));
            MillCam().ToolDiameter = part.tool;
            MillCam().Approach = approach;
            TMDIChild w;
            AddCamStage();
            const std::size_t stages = CamJob().Stages.size();
            platform::HeadlessResponder().shown.clear();
            if (GenerateMillContourPath(path, ax, ay, sx, sy, false, !part.outside)) {
              ++made;
              const testing_support::ResidualReport r = testing_support::CheckResidual(LastStageProgram(), region, options);
              EXPECT_TRUE(r.errors.empty());
              EXPECT_LT(r.gouge, 0.003) << testing_support::DescribeResidual(r);
              EXPECT_EQ(r.plunge_gouge, 0) << testing_support::DescribeResidual(r);
              continue;
            }
            ++refused;
            EXPECT_EQ(CamJob().Stages.size(), stages - 1);  // no stage of it
            ASSERT_EQ(platform::HeadlessResponder().shown.size(), 1u);
            EXPECT_EQ(platform::HeadlessResponder().shown[0].text,
                      platform::Jp(kApproachCutsText));
            char at[120];
            std::snprintf(at, sizeof at, "G90G00X%.4fY%.4fZ3.", ax, ay);
            char to[80];
            std::snprintf(to, sizeof to, "G01X%.4fY%.4f", sx, sy);
            const testing_support::ResidualReport straight =
                testing_support::CheckResidual({at, "G01Z-5.", to}, region, options);
            EXPECT_GT(straight.gouge, 0.01) << "refused, though coming down at A and running to S cut nothing";
          }
        }
    }
  }
  EXPECT_GT(made, 100);
  EXPECT_GT(refused, 50);
}

// Z levels of a slot 12 wide, the second level's tool-centre contour 5
// inside the wall (a band 2 wide along the middle): an approach point 4
// from the far wall is clear of the first level's contour but outside the
// second's, where the tool would come down into the wall. That approach is
// refused with its message and nothing is written; one in the band is
// milled at both levels.
TEST_F(MillGenerator, AZLevelApproachIsCheckedAtEveryLevel) {
  const testing_support::CheckLoop slot = {{0, 0, 0}, {40, 0, 1}, {40, 12, 0}, {0, 12, 1}};
  for (const double ay : {8.0, 6.0}) {
    SCOPED_TRACE(ay);
    std::vector<tgCont> path = LeadEntries(slot);
    SplitContourAtPoint(path, 20, ay);
    ContourPathInput in = ContourPathInputOfJob(path, 20, ay, 20, ay, false, false, true);
    in.Levels = {{0, -2}, {5, -4}};
    const ContourPathResult r = ComputeZLevelPath(in);
    // How far A lies inside the slot's straight walls (y 0 and 12).
    const bool inBand = std::min(ay, 12 - ay) >= 5;
    EXPECT_EQ(ZLevelApproachClear(in), inBand);
    if (inBand) {
      EXPECT_EQ(r.MessageId, 0);
      int levels = 0;
      for (const ToolMove& m : r.Path.Moves) levels += m.Kind == ToolMoveKind::kLevel;
      EXPECT_EQ(levels, 2);
    } else {
      EXPECT_EQ(r.MessageId, kApproachCutsId);
      EXPECT_TRUE(r.Path.Moves.empty());
    }
  }
}

// Z levels of a contour that meets itself (a figure eight whose diagonals
// cross, a corner touching the middle of another side): the offset of the
// first level cannot be made, and that is said as a contour crossing
// itself, not as a tool that does not fit.
TEST_F(MillGenerator, ZLevelsOfAContourMeetingItselfSayItCrossesItself) {
  const struct {
    const char* name;
    testing_support::CheckLoop loop;
  } shapes[] = {
      {"figure eight", {{0, 0, 0}, {40, 40, 0}, {40, 0, 0}, {0, 40, 0}}},
      {"corner on a side", {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {20, 0, 0}, {0, 40, 0}}},
  };
  for (const auto& shape : shapes)
    for (const bool toLeft : {false, true}) {
      SCOPED_TRACE(::testing::Message() << shape.name << " left " << toLeft);
      std::vector<tgCont> path = LeadEntries(shape.loop);
      AddCamStage();
      platform::HeadlessResponder().shown.clear();
      EXPECT_FALSE(GenerateZLevelPath(path, {tgHole{0, 3, -2, 0}}, 60, 20, toLeft));
      ASSERT_EQ(platform::HeadlessResponder().shown.size(), 1u);
      EXPECT_EQ(platform::HeadlessResponder().shown[0].text, platform::Jp("輪郭が交差しています。"));
    }
}

// A comb of 3 mm teeth and 3 mm gaps milled as an open chain from either
// side: a tool exactly as wide as the gaps (D3) stands in each touching
// both walls, as a D2.9 does with room to spare. Read back by the tests'
// own interpreter, the tool centre comes down into every gap and tooth
// of the side, end to end, and nowhere nearer the comb than its radius.
TEST_F(MillGenerator, AToolAsWideAsTheGapsMillsTheWholeCombOnEitherSide) {
  const double pts[][2] = {{0, 0},  {0, 10}, {3, 10}, {3, 0},   {6, 0},   {6, 10},
                           {9, 10}, {9, 0},  {12, 0}, {12, 10}, {15, 10}, {15, 0}};
  std::vector<tgCont> comb;
  std::vector<testing::PathPiece> pieces;
  for (int i = 0; i + 1 < 12; ++i) {
    tgCont e;
    e.Kind = 1;
    e.G[0] = pts[i][0], e.G[1] = pts[i][1], e.G[2] = pts[i + 1][0], e.G[3] = pts[i + 1][1];
    comb.push_back(e);
    testing::PathPiece p;
    p.X1 = e.G[0], p.Y1 = e.G[1], p.X2 = e.G[2], p.Y2 = e.G[3];
    pieces.push_back(p);
  }
  for (const double tool : {2.9, 3.0})
    for (const bool left : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "D" << tool << (left ? " above" : " below"));
      const double r = tool / 2;
      std::vector<tgCont> path = comb;
      ASSERT_EQ(OffsetOpenChainQuiet(path, left ? r : -r), OpenOffsetResult::kDone);
      double sx = 0, sy = 0, ex = 0, ey = 0, u = 0;
      ContourElementEnds(path.front(), sx, sy, u, u);
      ContourElementEnds(path.back(), u, u, ex, ey);
      MillCam().ToolDiameter = tool;
      TMDIChild w;
      AddCamStage();
      ASSERT_TRUE(GenerateMillOpenContourPath(path, sx, sy - 5, ex, ey - 5));
      testing_support::Backplot plot;
      plot.Run(LastStageProgram());
      ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
      std::vector<std::pair<double, double>> centre;
      for (const testing_support::PlotMove& m : plot.Moves)
        if (m.G != 0 && m.Z1 < 0 && m.Z2 < 0)
          for (const auto& p : testing_support::Backplot::Sample(m, 0.01)) centre.push_back(p);
      ASSERT_FALSE(centre.empty());
      double nearest = 1e9;
      for (const auto& [x, y] : centre) nearest = std::min(nearest, testing::ChainDistance(pieces, x, y));
      EXPECT_GT(nearest, r - 0.001);
      // Above, the gaps' floors (y 0) and the teeth's tops (y 10); below,
      // the teeth's insides (up to y 10) and the gaps' undersides (y 0).
      const std::vector<std::pair<double, double>> reached =
          left ? std::vector<std::pair<double, double>>{{1.5, 10 + r}, {4.5, r}, {7.5, 10 + r}, {10.5, r}, {13.5, 10 + r}}
               : std::vector<std::pair<double, double>>{{1.5, 10 - r}, {4.5, -r}, {7.5, 10 - r}, {10.5, -r}, {13.5, 10 - r}};
      for (const auto& [tx, ty] : reached) {
        double d = 1e9;
        for (const auto& [x, y] : centre) d = std::min(d, std::hypot(x - tx, y - ty));
        EXPECT_LT(d, 0.02) << "not reached: " << tx << "," << ty;
      }
    }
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
  const bool toLeft = false;  // outside the rectangle
  struct Case {
    const char* name;
    std::function<std::optional<bool>()> generate;  // what the generator answers, if anything
    double toolX, toolY;
  };
  const std::vector<Case> cases = {
      {"contour", [&] { return GenerateMillContourPath(path, 50, -20, sx, sy, false, toLeft); }, 50, -20},
      {"open contour", [&] { return GenerateMillOpenContourPath(path, 50, -20, 60, -20); }, 60, -20},
      {"compensated open contour", [&] { return GenerateMillOpenContourCompPath(path, 50, -20, 60, -20); }, 60,
       -20},
      {"line", [&] { return GenerateMillLinePath(path, false); }, ex, ey},
      {"points",
       [&] {
         CamJob().Holes = {tgHole{0, 0, 0, 0}, tgHole{1, 10, 0, 0}, tgHole{0, 10, 10, 0}};
         GenerateMillPointsPath();
         return std::nullopt;
       },
       10, 10},
      {"pocket-out circle",
       [&] {
         EXPECT_TRUE(GenerateOikomiCirclePath(0, 0, 30, 0, 0, toLeft));  // the rings were all cut
         return std::nullopt;
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::HeadlessResponder().shown.clear();
    AddCamStage();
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

// An outside contour with a notch exactly as wide as the tool (6, D6) is
// milled the same wherever the chain is split: the tool goes down the
// notch touching both walls, never nearer the part than its radius. A
// notch a hundredth of a micrometre narrower is passed over, one as much
// wider entered; split anywhere, neither is refused.
TEST_F(MillGenerator, AnOutsideNotchAsWideAsTheToolIsMilledWhereverTheChainIsSplit) {
  MillCam().ToolDiameter = 6;
  for (const double w : {6.0, 5.99999, 6.00001}) {
    const double h = w / 2;
    const double pts[][2] = {{0, 0},      {40, 0},     {40, 20},     {20 + h, 20}, {20 + h, 12},
                             {20 - h, 12}, {20 - h, 20}, {0, 20},      {0, 0}};
    std::vector<tgCont> loop;
    std::vector<testing::PathPiece> part;
    for (int i = 0; i < 8; ++i) {
      tgCont e;
      e.Kind = 1;
      e.G[0] = pts[i][0], e.G[1] = pts[i][1], e.G[2] = pts[i + 1][0], e.G[3] = pts[i + 1][1];
      loop.push_back(e);
      part.push_back({false, e.G[0], e.G[1], e.G[2], e.G[3]});
    }
    for (int split = 0; split < 8; ++split) {
      SCOPED_TRACE(::testing::Message() << "notch " << w << ", split in entry " << split);
      std::vector<tgCont> path(loop.begin() + split, loop.end());
      path.insert(path.end(), loop.begin(), loop.begin() + split);
      SplitContourAtPoint(path, (path[0].G[0] + path[0].G[2]) / 2, (path[0].G[1] + path[0].G[3]) / 2);
      ASSERT_TRUE(OffsetClosedContour(path, 3, false));
      // The offset read back as pieces by the open-path check.
      std::vector<testing::PathPiece> offset;
      double deepest = 1e9;
      for (const tgCont& e : path) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ContourElementEnds(e, x1, y1, x2, y2);
        offset.push_back({e.Kind != 1, x1, y1, x2, y2, e.G[0], e.G[1], e.Kind == 3});
        for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}})
          if (std::fabs(x - 20) < 1e-3 && y > 5) deepest = std::min(deepest, y);
      }
      const double nearest = testing::CheckOpenPath(part, offset, 0.01).Nearest;
      EXPECT_GT(nearest, 3 - 1e-4);
      if (w >= 6) EXPECT_NEAR(deepest, 15, 0.01) << "the notch is not entered";
      else EXPECT_GT(deepest, 20) << "the tool went into a notch narrower than itself";
    }
  }
}

// Compensated, the control follows the contour itself: a notch outside, or
// a slot inside, exactly as wide as the tool (6, D6) has a flat end whose
// offset shrinks to a point, where the tool touches it; it is followed
// (not told as a place the tool does not fit), as the uncompensated road
// mills it, wherever the chain is split and however the part is turned.
// A notch or slot a hundredth of a micrometre or a micrometre narrower is
// told; wider ones are followed.
TEST_F(MillGenerator, ACompensatedContourFollowsANotchOrSlotExactlyAsWideAsTheTool) {
  for (const bool inside : {false, true})
    for (const double w : {6.0, 5.99999, 5.999, 6.00001, 6.001})
      for (const double turn : {0.0, 37.0}) {
        const double h = w / 2, c = std::cos(turn * kPi / 180), s = std::sin(turn * kPi / 180);
        // Outside: a plate with a notch 8 deep into its top (the tool on
        // the right); inside: a room with a slot 15 deep out of its top
        // (the tool on the left); both counter-clockwise.
        const std::vector<std::pair<double, double>> outside = {{0, 0},       {40, 0},      {40, 20},     {20 + h, 20},
                                                                {20 + h, 12}, {20 - h, 12}, {20 - h, 20}, {0, 20}};
        const std::vector<std::pair<double, double>> room = {{0, 0},       {60, 0},      {60, 40},     {30 + h, 40},
                                                             {30 + h, 55}, {30 - h, 55}, {30 - h, 40}, {0, 40}};
        const auto& pts = inside ? room : outside;
        std::vector<tgCont> loop;
        for (std::size_t i = 0; i < pts.size(); ++i) {
          const auto& [x1, y1] = pts[i];
          const auto& [x2, y2] = pts[(i + 1) % pts.size()];
          tgCont e;
          e.Kind = 1;
          e.G[0] = 7 + x1 * c - y1 * s, e.G[1] = -3 + x1 * s + y1 * c;
          e.G[2] = 7 + x2 * c - y2 * s, e.G[3] = -3 + x2 * s + y2 * c;
          loop.push_back(e);
        }
        for (std::size_t split = 0; split < loop.size(); ++split) {
          SCOPED_TRACE(::testing::Message() << (inside ? "slot " : "notch ") << w << ", turned " << turn
                                            << ", split in entry " << split);
          std::vector<tgCont> path(loop.begin() + static_cast<std::ptrdiff_t>(split), loop.end());
          path.insert(path.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(split));
          SplitContourAtPoint(path, (path[0].G[0] + path[0].G[2]) / 2, (path[0].G[1] + path[0].G[3]) / 2);
          EXPECT_EQ(ToolFollowsEveryEntry(path, 3, inside), w >= 6);
        }
      }
}

// A pocket comb milled round its inside with a D6: four slots 6 wide and
// 10 deep above a bar, the chain picked on a slot's top and the start
// point in that slot's middle, where the tool touches both walls. Every
// slot, wherever the comb lies, is taken alike: the contour is offset, the
// start point accepted, and the program, read back by the cut simulation
// and the interpreter, cuts nothing outside the comb and comes up every
// slot to 3 below its top. Z levels of it are made alike.
TEST_F(MillGenerator, AStartPointTouchingBothWallsOfASlotIsTakenInEverySlotWhereverTheCombLies) {
  const double pts[][2] = {{0, 0},   {54, 0},  {54, 10}, {48, 10}, {48, 20}, {42, 20}, {42, 10},
                           {36, 10}, {36, 20}, {30, 20}, {30, 10}, {24, 10}, {24, 20}, {18, 20},
                           {18, 10}, {12, 10}, {12, 20}, {6, 20},  {6, 10},  {0, 10}};
  MillCam().ToolDiameter = 6;
  for (const auto& [x0, y0] : {std::pair{0.0, 0.0}, std::pair{0.1, 0.2}, std::pair{123.456, -41.1},
                               std::pair{-1000.3, 7.7}, std::pair{50000.01, -0.3}}) {
    testing_support::CheckLoop loop;
    for (const auto& p : pts) loop.push_back({x0 + p[0], y0 + p[1], 0});
    testing_support::CheckRegion region;
    region.wall = loop;
    testing_support::ResidualOptions options;
    options.tool_radius = 3;
    options.cut_z = -5;
    options.surface_z = 0;
    options.cell = 1.0;  // only gouges are looked at
    const std::vector<tgCont> drawn = LeadEntries(loop);
    for (int slot = 0; slot < 4; ++slot) {
      SCOPED_TRACE(::testing::Message() << "comb at " << x0 << "," << y0 << ", slot " << slot);
      const std::size_t top = 16 - 4 * static_cast<std::size_t>(slot);  // from (12 + 12k, 20) to (6 + 12k, 20)
      const double ax = x0 + 9 + 12 * slot, ay = y0 + 15;
      std::vector<tgCont> path(drawn.begin() + static_cast<std::ptrdiff_t>(top), drawn.end());
      path.insert(path.end(), drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(top));
      SplitContourAtPoint(path, ax, ay);
      // Z levels of the contour, the tool centre 3 inside at both.
      ContourPathInput in = ContourPathInputOfJob(path, ax, ay, ax, ay, false, false, true);
      in.Levels = {{3, -2}, {3, -5}};
      const ContourPathResult z = ComputeZLevelPath(in);
      EXPECT_FALSE(z.Interfered);
      EXPECT_EQ(z.MessageId, 0);
      int levels = 0;
      for (const ToolMove& m : z.Path.Moves) levels += m.Kind == ToolMoveKind::kLevel;
      EXPECT_EQ(levels, 2);
      // The contour itself.
      ASSERT_TRUE(OffsetClosedContour(path, 3, true));
      double sx = 0, sy = 0, u = 0;
      ContourElementEnds(path.front(), sx, sy, u, u);
      EXPECT_NEAR(sx, ax, 1e-4);
      EXPECT_NEAR(sy, y0 + 17, 1e-4);
      AddCamStage();
      platform::HeadlessResponder().shown.clear();
      ASSERT_TRUE(GenerateMillContourPath(path, ax, ay, sx, sy, false, true));
      EXPECT_TRUE(platform::HeadlessResponder().shown.empty());
      const std::vector<std::string> program = LastStageProgram();
      const testing_support::ResidualReport r = testing_support::CheckResidual(program, region, options);
      EXPECT_TRUE(r.errors.empty());
      EXPECT_LT(r.gouge, 0.003) << testing_support::DescribeResidual(r);
      EXPECT_LT(r.plunge_gouge, 1e-9) << testing_support::DescribeResidual(r);  // touching both walls
      testing_support::Backplot plot;
      plot.Run(program);
      ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
      for (int k = 0; k < 4; ++k) {
        double reach = 1e9;
        for (const testing_support::PlotMove& m : plot.Moves)
          if (m.G != 0 && m.Z1 < 0 && m.Z2 < 0)
            for (const auto& [x, y] : testing_support::Backplot::Sample(m, 0.01))
              reach = std::min(reach, std::hypot(x - (x0 + 9 + 12 * k), y - (y0 + 17)));
        EXPECT_LT(reach, 0.02) << "slot " << k << " not milled to its top";
      }
    }
  }
}

// The levels of a Z-level section: its top end point, every Z step below it
// and its bottom once; at each level the point of the first entry in chain
// order that the level line meets (of an arc's two, the one of smaller x
// when it lies on the arc); refused where a lower level's x is smaller.
TEST_F(MillGenerator, ZLevelSectionsGiveTheirLevelsTopDown) {
  const auto line = [](double x1, double y1, double x2, double y2) {
    tgCont e;
    e.Kind = 1;
    e.G[0] = x1, e.G[1] = y1, e.G[2] = x2, e.G[3] = y2;
    return e;
  };
  const double deg = kPi / 180, h = 5 * std::sin(20 * deg), w = 5 * std::cos(20 * deg);
  // The upper arc of the circle of radius 5 about the origin, from 160
  // degrees clockwise to 20 degrees: it bulges 5 - h above its end points.
  tgCont arc;
  arc.Kind = 2;
  arc.G[0] = 0, arc.G[1] = 0, arc.G[2] = 5, arc.G[3] = 20 * deg, arc.G[4] = 160 * deg;
  using Levels = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    std::vector<tgCont> section;
    double step;
    bool ok;
    Levels levels;  // (x, z), top first
  };
  const std::vector<Case> cases = {
      {"vertical, step 3", {line(5, 0, 5, -10)}, 3, true, {{5, 0}, {5, -3}, {5, -6}, {5, -9}, {5, -10}}},
      {"vertical, step 2.5: no bottom twice", {line(5, 0, 5, -10)}, 2.5, true,
       {{5, 0}, {5, -2.5}, {5, -5}, {5, -7.5}, {5, -10}}},
      {"step above the height: top and bottom", {line(5, 0, 5, -10)}, 20, true, {{5, 0}, {5, -10}}},
      {"x growing downwards", {line(5, 0, 8, -10)}, 5, true, {{5, 0}, {6.5, -5}, {8, -10}}},
      {"x shrinking downwards", {line(8, 0, 5, -10)}, 5, false, {{8, 0}, {6.5, -5}, {5, -10}}},
      {"a vee: the first entry in chain order", {line(0, 0, 2, -10), line(2, -10, 6, 0)}, 5, true,
       {{0, 0}, {1, -5}, {2, -10}}},
      {"the same vee the other way", {line(6, 0, 2, -10), line(2, -10, 0, 0)}, 5, false,
       {{6, 0}, {4, -5}, {2, -10}}},
      {"an arc above its end points, then a wall", {arc, line(w, h, w, -5)}, 3, true,
       {{-w, h}, {w, h - 3}, {w, h - 6}, {w, -5}}},
      {"horizontal only: no level", {line(0, 0, 10, 0)}, 3, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild w;
    std::vector<tgHole> levels = {tgHole{0, 99, 99, 0}};
    platform::HeadlessResponder().shown.clear();
    EXPECT_EQ(CheckZLevelSection(w, c.section, c.step, levels), c.ok);
    ASSERT_EQ(levels.size(), c.levels.size());
    for (std::size_t k = 0; k < levels.size(); ++k) {
      EXPECT_NEAR(levels[k].X, c.levels[k].first, 1e-9) << k;
      EXPECT_NEAR(levels[k].Y, c.levels[k].second, 1e-9) << k;
    }
    if (c.ok) {
      EXPECT_TRUE(platform::HeadlessResponder().shown.empty());
    } else {
      ASSERT_EQ(platform::HeadlessResponder().shown.size(), 1u);
      EXPECT_EQ(platform::HeadlessResponder().shown[0].text, GetLangText(0x3205c0, platform::Jp("断面が影になっています。")));
    }
  }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

tgDrawBase LineElement(double x1, double y1, double x2, double y2) {
  tgDrawBase e{};
  e.Kind = EK_LINE;
  e.Line = {x1, y1, x2, y2};
  return e;
}

tgDrawBase ArcElement(int kind, double cx, double cy, double r, double a0, double a1) {
  tgDrawBase e{};
  e.Kind = static_cast<std::uint8_t>(kind);
  e.Arc = {cx, cy, r, a0, a1};
  return e;
}

// Where an approach point may lie for the picked element: beside a line
// (its foot strictly inside it), off a circle's circumference, and for an
// arc at its centre or in a direction inside it at least 0.1 degree from
// its ends.
TEST(ApproachPointOfAnElement, IsTakenOnlyWhereTheToolCanComeDownBesideIt) {
  const double quarter = std::acos(-1.0) / 2;
  auto polar = [](double degrees, double r) {
    const double a = DegToRad(degrees);
    return std::pair<double, double>{r * std::cos(a), r * std::sin(a)};
  };
  struct Case {
    const char* name;
    tgDrawBase element;
    std::pair<double, double> point;
    bool fits;
  };
  const tgDrawBase line = LineElement(0, 0, 10, 0);
  const tgDrawBase circle = ArcElement(EK_CIRCLE, 0, 0, 10, 0, 4 * quarter);
  const tgDrawBase arc = ArcElement(EK_ARC, 0, 0, 10, 0, quarter);
  const std::vector<Case> cases = {
      {"above a line's middle", line, {5, 3}, true},
      {"above a line's first end (foot at 0)", line, {0, 3}, false},
      {"above a line's second end (foot at 1)", line, {10, -3}, false},
      {"beyond a line's end", line, {-1, 3}, false},
      {"anywhere beside a line too short to tell", LineElement(0, 0, 0.005, 0), {100, 100}, true},
      {"on a circle", circle, {10, 0}, false},
      {"just off a circle", circle, {10.0001, 0}, true},
      {"a circle's centre", circle, {0, 0}, true},
      {"outside a circle", circle, {25, 5}, true},
      {"an arc's centre", arc, {0, 0}, true},
      {"inside an arc's directions", arc, polar(45, 4), true},
      {"a degree from an arc's end", arc, polar(89, 30), true},
      {"within 0.1 degree of an arc's start", arc, polar(0.05, 12), false},
      {"outside an arc's directions", arc, polar(180, 10), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApproachPointFits(c.element, c.point.first, c.point.second), c.fits) << c.name;
}

// A closed chain split at the foot of a point starts and ends there: its
// first entry is cut at the foot and the part before it goes to the end.
TEST(SplitAtTheApproachPoint, TheChainStartsAndEndsAtTheFoot) {
  const double pi = std::acos(-1.0);
  tgCont line;
  line.Kind = 1;
  line.G[0] = 0, line.G[1] = 0, line.G[2] = 10, line.G[3] = 0;
  std::vector<tgCont> chain{line};
  SplitContourAtPoint(chain, 4, 3);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(std::vector<double>(chain[0].G, chain[0].G + 4), (std::vector<double>{4, 0, 10, 0}));
  EXPECT_EQ(std::vector<double>(chain[1].G, chain[1].G + 4), (std::vector<double>{0, 0, 4, 0}));
  // Arcs keep their angles counter-clockwise; the split angle is the
  // point's direction, or the middle when the point is the centre.
  struct ArcCase {
    int kind;
    double px, py, first3, first4, last3, last4;
  };
  const ArcCase arcs[] = {
      {3, 0, 5, pi / 2, pi, 0, pi / 2},   // counter-clockwise from 0: the rest of the way first
      {2, 0, 5, 0, pi / 2, pi / 2, pi},   // clockwise from pi: down to the foot first
      {3, 0, 0, pi / 2, pi, 0, pi / 2},   // the centre: the middle
  };
  for (const ArcCase& a : arcs) {
    tgCont arc;
    arc.Kind = a.kind;
    arc.G[0] = 0, arc.G[1] = 0, arc.G[2] = 2, arc.G[3] = 0, arc.G[4] = pi;
    std::vector<tgCont> c{arc};
    SplitContourAtPoint(c, a.px, a.py);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c[0].G[3], a.first3, 1e-12) << a.kind;
    EXPECT_NEAR(c[0].G[4], a.first4, 1e-12) << a.kind;
    EXPECT_NEAR(c[1].G[3], a.last3, 1e-12) << a.kind;
    EXPECT_NEAR(c[1].G[4], a.last4, 1e-12) << a.kind;
    double sx = 0, sy = 0, ex = 0, ey = 0, u = 0;
    ContourElementEnds(c[0], sx, sy, u, u);
    ContourElementEnds(c[1], u, u, ex, ey);
    EXPECT_NEAR(sx, ex, 1e-12);
    EXPECT_NEAR(sy, ey, 1e-12);
  }
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// The depths a path plunges to, in order.
std::vector<double> PlungeDepths(const ToolPath& path) {
  std::vector<double> z;
  for (const ToolMove& m : path.Moves)
    if (m.Kind == ToolMoveKind::kPlunge) z.push_back(m.Z);
  return z;
}

// The depth passes: each a Z step below the one before, the end Z where a
// step passes it. The closed contour's passes end at z within 0.00005 of
// the end Z; the open contour, line and mouse milling take a z equal to
// the end Z at four decimals as the end Z itself.
TEST(DepthPasses, StepDownToTheEndZAsEachGeneratorRoundsIt) {
  tgCont line;
  line.Kind = 1;
  line.G[0] = 0, line.G[1] = 0, line.G[2] = 40, line.G[3] = 0;
  auto closed = [&](double start, double end, double step) {
    ContourPathInput in;
    in.FullCircle = true;
    in.CircleX = 0, in.CircleY = 0, in.CircleR = 15, in.CircleDrawnR = 10;
    in.Ax = 0, in.Ay = 30, in.Sx = 0, in.Sy = 15;
    in.ToolRadius = 5;
    in.StartZ = start, in.EndZ = end, in.ZStep = step;
    const ContourPathResult r = ComputeContourPath(in);
    EXPECT_EQ(r.MessageId, 0);
    return PlungeDepths(r.Path);
  };
  auto open = [&](double start, double end, double step) {
    ContourPathInput in;
    in.Path = {line};
    in.Ax = -10, in.Ay = 5, in.Ex = 50, in.Ey = 5;
    in.ToolRadius = 5, in.RapidZ = 3, in.InitZ = 100;
    in.StartZ = start, in.EndZ = end, in.ZStep = step;
    return PlungeDepths(ComputeOpenContourPath(in).Path);
  };
  auto lineMilling = [&](double start, double end, double step) {
    ContourPathInput in;
    in.Path = {line};
    in.ToolRadius = 5, in.RapidZ = 3, in.InitZ = 100;
    in.StartZ = start, in.EndZ = end, in.ZStep = step;
    return PlungeDepths(ComputeLinePath(in).Path);
  };
  auto mouse = [&](double start, double end, double step) {
    PointsPathInput in;
    tgHole a{}, b{};
    b.X = 10;
    in.Points = {a, b};
    in.ToolRadius = 5, in.InitZ = 100;
    in.StartZ = start, in.EndZ = end, in.ZStep = step;
    return PlungeDepths(ComputeMillPointsPath(in).Path);
  };
  struct Case {
    const char* name;
    double start, end, step;
    std::vector<double> closedDepths, roundedDepths;
  };
  const std::vector<Case> cases = {
      {"steps of 2 down to -5", 0, -5, 2, {-2, -4, -5}, {-2, -4, -5}},
      {"a start at the end Z: one pass there", -5, -5, 2, {-5}, {-5}},
      {"a start below the end Z: one pass at the end Z", -6, -5, 2, {-5}, {-5}},
      {"within 0.00005 of the end: no further pass", 0, -5, 4.99996, {-4.99996}, {-5}},
      {"equal at four decimals", 0, -1.00004, 0.5, {-0.5, -1}, {-0.5, -1.00004}},
      {"a remainder of 0.00006: one more pass", 0, -5, 4.99994, {-4.99994, -5}, {-4.99994, -5}},
  };
  const auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i] - want[i]) > 1e-9) return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(near(closed(c.start, c.end, c.step), c.closedDepths));
    EXPECT_TRUE(near(open(c.start, c.end, c.step), c.roundedDepths));
    EXPECT_TRUE(near(lineMilling(c.start, c.end, c.step), c.roundedDepths));
    EXPECT_TRUE(near(mouse(c.start, c.end, c.step), c.roundedDepths));
  }
}

}  // namespace
}  // namespace qz
