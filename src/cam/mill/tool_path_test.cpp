// Tool paths as data: a pocket computed from its inputs alone (no window,
// no job, no canvas), then written by the milling writer and drawn from the
// display segments derived from it. The program is checked by the residual
// and feed checks of the tests, which share nothing with the generator; the
// display by the tests' own reading of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "cam/cut/wire_backplot_test_support.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_holes.h"
#include "cam/mill/mill_path_writer.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/nc_backplot_test_support.h"
#include "cam/mill/nc_feed_check_test_support.h"
#include "cam/mill/pocket_family_test_support.h"
#include "cam/tool_path.h"
#include "document/mdi_child.h"
#include "platform/recording_canvas.h"
#include "render/render_state.h"
#include "render/view_transform.h"

namespace qz {
namespace {

using namespace pocket_family;

// The motion words of the written lines (the tool line and the post's
// opening and closing lines apart from the motion left out).
std::vector<std::string> Motion(const std::vector<std::string>& lines) {
  std::vector<std::string> program;
  for (const std::string& l : lines)
    if (l.size() > 6 && l[5] == '$') program.push_back(l.substr(6));
  return program;
}

// The cut segments of the display (lines and arcs with the tool's
// footprint), each required to end where a move of the program below the
// top ends; their count.
int DrawnCutsTheProgramMakes(const std::vector<tgClData>& segments, const std::vector<std::string>& program,
                             double toolRadius) {
  testing_support::Backplot plot;
  plot.Run(program);
  int cuts = 0;
  for (const tgClData& s : segments) {
    if (s.Type < 101 || s.Type > 103) continue;
    ++cuts;
    EXPECT_EQ(s.V[5], toolRadius);
    double ex = s.V[2], ey = s.V[3];
    if (s.Type != 101) {
      const double a = s.Type == 103 ? s.V[4] : s.V[3];
      ex = s.V[0] + s.V[2] * std::cos(a);
      ey = s.V[1] + s.V[2] * std::sin(a);
    }
    bool found = false;
    for (const auto& m : plot.Moves)
      if (m.G != 0 && m.Z2 < 0 && std::hypot(m.X2 - ex, m.Y2 - ey) < 0.001) found = true;
    EXPECT_TRUE(found) << "a cut drawn to " << ex << ", " << ey << " that the program does not cut";
  }
  return cuts;
}

TEST(ToolPathData, APocketIsComputedWithoutAWindowThenWrittenAndDrawn) {
  const CheckLoop wall = RoundedRect(0, 0, 90, 56, 12);
  const CheckLoop island = Circle(45, 28, 9);
  PocketPathInput in;
  in.Contour.Entries = Entries(wall);
  in.Contour.ChainStarts = {0, in.Contour.Entries.size()};
  const std::vector<tgCont> i = Entries(island);
  in.Contour.Entries.insert(in.Contour.Entries.end(), i.begin(), i.end());
  in.ToolRadius = 5;
  in.XYStep = 6;
  in.StartX = 12, in.StartY = 12;
  in.StartZ = 0, in.ZStep = 2, in.EndZ = -4, in.RapidZ = 3;
  in.Helical = true;
  in.HelicalFactor = 1;
  in.ToolX = -20, in.ToolY = -20;
  const PocketPathResult r = ComputePocketPath(in);
  ASSERT_EQ(r.Status, PocketPathStatus::kOk);
  const std::vector<ToolMove>& moves = r.Path.Moves;
  ASSERT_GT(moves.size(), 10u);
  EXPECT_EQ(moves.front().Kind, ToolMoveKind::kOpening);
  EXPECT_EQ(moves.back().Kind, ToolMoveKind::kClosing);
  int levels = 0, helix = 0, arcs = 0;
  for (const ToolMove& m : moves) {
    levels += m.Kind == ToolMoveKind::kLevel;
    helix += m.Kind == ToolMoveKind::kHelix;
    arcs += m.Kind == ToolMoveKind::kArc;
  }
  EXPECT_EQ(levels, 2);
  EXPECT_EQ(helix, 2 * 8);  // one helical entry of eight steps per level
  EXPECT_GT(arcs, 8);

  // Written through the shipped post.
  const MillPost post = MakeDefaultMillPost();
  MillToolWords tool;
  tool.ToolIndex = 9, tool.T = "10", tool.RapidZ = 3, tool.ZFeed = 154;
  NcSettings nc;
  nc.Format = post.Format();
  const std::vector<std::string> lines = MillPathLines(r.Path, post, tool, nc);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "10009T10");
  const std::vector<std::string> program = Motion(lines);
  ResidualOptions o;
  o.tool_radius = 5;
  o.cut_z = -4;
  const ResidualReport residual = CheckResidual(program, {wall, {island}}, o);
  EXPECT_TRUE(residual.errors.empty());
  EXPECT_LE(residual.largest_patch, 0.05) << testing_support::DescribeResidual(residual);
  EXPECT_LE(residual.gouge, 0.01) << testing_support::DescribeResidual(residual);
  EXPECT_LE(residual.plunge_gouge, 0.01) << testing_support::DescribeResidual(residual);
  EXPECT_EQ(residual.low_rapids, 0);
  const testing_support::FeedReport feeds = testing_support::CheckFeeds(program, post.Feed(9, 0), 154);
  EXPECT_TRUE(feeds.Faults.empty()) << feeds.Describe();

  // The display: the rapid from the tool and the tool circle at the first
  // point, then the cuts of the first level, each ending where a move of
  // the program ends.
  const std::vector<tgClData> segments = ToolPathSegments(r.Path);
  ASSERT_GE(segments.size(), 3u);
  EXPECT_EQ(segments[0].Type, 0);
  EXPECT_EQ(segments[0].V[0], -20);
  EXPECT_EQ(segments[1].Type, 100);
  EXPECT_EQ(segments[1].V[2], 5);
  EXPECT_GT(DrawnCutsTheProgramMakes(segments, program, 5), 20);

  // Drawn by the repaint of a window once the path is a listed stage.
  TMDIChild window;
  platform::RecordingCanvas canvas(1000, 800);
  ScreenRenderer renderer(window, canvas);
  SetClientArea(window, 1000, 800, false);
  window.Scale = 0.1;
  window.ViewOffset = {0, 0};
  const CamJobState job = CamJob();
  CamJob().Stages.emplace_back();
  CamJob().Stages.back().Segments = segments;
  CamJob().GridRows = {static_cast<int>(CamJob().Stages.size()) - 1};
  const std::size_t before = canvas.Calls().size();
  DrawCamStages(window);
  EXPECT_GT(canvas.Calls().size(), before + segments.size());
  CamJob() = job;
}

// A contour milled outside a plate with arc leads in and out, from its
// inputs alone, written and checked with the plate as an island of a
// frame around it (no cut into the plate, leads included) and for its
// feeds; its display follows the program.
TEST(ToolPathData, AContourIsComputedWithoutAWindowThenWrittenAndDrawn) {
  const CheckLoop plate = RoundedRect(0, 0, 100, 50, 8);
  const double ax = 50, ay = -25;
  std::vector<tgCont> path = Entries(plate);
  SplitContourAtPoint(path, ax, ay);
  ASSERT_TRUE(OffsetClosedContour(path, 5, false));
  ContourPathInput in;
  in.Path = path;
  in.Ax = ax, in.Ay = ay;
  double u = 0;
  ContourElementEnds(path.front(), in.Sx, in.Sy, u, u);
  in.ToLeft = false;
  in.Approach = MillApproach::kArcInOut;
  in.ToolRadius = 5;
  in.StartZ = 0, in.ZStep = 3, in.EndZ = -6;
  const ContourPathResult r = ComputeContourPath(in);
  ASSERT_FALSE(r.TooManyLevels);
  int levels = 0, leadArcs = 0;
  for (const ToolMove& m : r.Path.Moves) {
    levels += m.Kind == ToolMoveKind::kLevel;
    leadArcs += m.Kind == ToolMoveKind::kArc && m.Code == ToolCodeWord::kAlways;
  }
  EXPECT_EQ(levels, 2);
  EXPECT_EQ(leadArcs, 2 * 2);

  const MillPost post = MakeDefaultMillPost();
  MillToolWords tool;
  tool.ToolIndex = 9, tool.T = "10", tool.RapidZ = 3, tool.ZFeed = 900;
  NcSettings nc;
  nc.Format = post.Format();
  const std::vector<std::string> program = Motion(MillPathLines(r.Path, post, tool, nc));
  ResidualOptions o;
  o.tool_radius = 5;
  o.cut_z = -6;
  const ResidualReport check = CheckResidual(program, {Rect(-20, -45, 120, 70), {plate}}, o);
  EXPECT_TRUE(check.errors.empty());
  EXPECT_LE(check.gouge, 0.01) << testing_support::DescribeResidual(check);
  EXPECT_LE(check.plunge_gouge, 0.01) << testing_support::DescribeResidual(check);
  EXPECT_GT(check.cutting_moves, 8);
  const testing_support::FeedReport feeds = testing_support::CheckFeeds(program, post.Feed(9, 0), 900);
  EXPECT_TRUE(feeds.Faults.empty()) << feeds.Describe();
  EXPECT_GT(DrawnCutsTheProgramMakes(ToolPathSegments(r.Path), program, 5), 7);
}

// Compensated with arcs in and out: the lead-in line is drawn in the colour
// of compensation on, the exit line and the tool circle where the exit arc
// ends in that of compensation off, the rest in the stage's colour.
TEST(ToolPathData, ACompensatedPassDrawsItsLeadsInTheColoursOfCompensationOnAndOff) {
  const CheckLoop plate = RoundedRect(0, 0, 100, 50, 8);
  const double ax = 50, ay = -25;
  ContourPathInput in;
  in.Path = Entries(plate);
  SplitContourAtPoint(in.Path, ax, ay);
  in.Ax = ax, in.Ay = ay;
  double u = 0;
  ContourElementEnds(in.Path.front(), in.Sx, in.Sy, u, u);
  in.Comp = true;
  in.ToLeft = false;
  in.Approach = MillApproach::kArcInOut;
  in.ToolRadius = 5;
  in.StartZ = 0, in.ZStep = 5, in.EndZ = -5;
  const ContourPathResult r = ComputeContourPath(in);
  ASSERT_EQ(r.MessageId, 0);
  // Where the exit arc ends: the start of the line back to A.
  double qx = 0, qy = 0;
  int exits = 0;
  for (const ToolMove& m : r.Path.Moves)
    if (m.Comp == ToolComp::kOff) {
      qx = m.FromX, qy = m.FromY;
      ++exits;
    }
  ASSERT_EQ(exits, 1);
  ASSERT_GT(std::hypot(qx - in.Sx, qy - in.Sy), 1) << "no exit arc";
  std::vector<std::pair<int, int>> leads;  // type and pen of the lines from and to A, the circle at the exit
  for (const tgClData& s : ToolPathSegments(r.Path)) {
    const bool fromA = s.V[0] == ax && s.V[1] == ay, toA = s.V[2] == ax && s.V[3] == ay;
    if (s.Type == 1 && (fromA || toA)) leads.emplace_back(1, s.Pen);
    if (s.Type == 100 && std::hypot(s.V[0] - qx, s.V[1] - qy) < 1e-9) leads.emplace_back(100, s.Pen);
    if (s.Type == 100 && !(s.V[0] == ax && s.V[1] == ay) && std::hypot(s.V[0] - qx, s.V[1] - qy) >= 1e-9) {
      EXPECT_EQ(s.Pen, 12);
    }
  }
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {1, 11}, {100, 11}};
  EXPECT_EQ(leads, expected);
}

// The program of a path through the shipped post, in the post's number
// format about the origin 0.
std::vector<std::string> Written(const ToolPath& path, const MillPost& post, const MillToolWords& tool) {
  NcSettings nc;
  nc.Format = post.Format();
  return Motion(MillPathLines(path, post, tool, nc));
}

// A path that asks for moves shorter than the program's last digit: the
// writer leaves out every block that would print where the tool was last
// written (a line, a short arc, a rapid), so the cutting feed goes on the
// first block that moves; a whole circle, whose end is its start, stays.
TEST(ToolPathData, TheWriterLeavesOutAMoveThatWouldPrintAsNoMove) {
  ToolPath path;
  path.ToolRadius = 5;
  AddMillOpening(path, 0, 0, 0, 0, true);
  AddMillLevel(path, 0, 0, -2);
  AddMillMove(path, ToolMoveKind::kFeed, 0, 0, 0.0002, 0, true).Feed = ToolFeedWord::kAuto;
  AddMillMove(path, ToolMoveKind::kFeed, 0.0002, 0, 10, 0, true).Feed = ToolFeedWord::kAuto;
  ToolMove& shortArc = AddMillMove(path, ToolMoveKind::kArc, 10, 0, 10.0001, 0.0003, true);
  shortArc.Cx = 5, shortArc.Cy = 0, shortArc.R = 5, shortArc.Ccw = true;
  AddMillMove(path, ToolMoveKind::kRapid, 10.0001, 0.0003, 10.0004, 0, true).Code = ToolCodeWord::kAlways;
  ToolMove& circle = AddMillMove(path, ToolMoveKind::kArc, 10, 0, 10, 0, false);
  circle.Axes = 0, circle.Code = ToolCodeWord::kAlways, circle.WholeCircle = true;
  circle.Cx = 5, circle.Cy = 0, circle.R = 5, circle.Ccw = true;
  AddMillMove(path, ToolMoveKind::kFeed, 10, 0, 10, 8, true).Feed = ToolFeedWord::kAuto;
  AddMillClosing(path, 10, 8);
  const MillPost post = MakeDefaultMillPost();
  MillToolWords tool;
  tool.ToolIndex = 9, tool.T = "10", tool.RapidZ = 3, tool.ZFeed = 154;
  const std::vector<std::string> program = Written(path, post, tool);
  const std::string feed = "F" + std::to_string(post.Feed(9, 0));
  const std::vector<std::string> expected = {
      "G90G00X0.0Y0.0", "S" + std::to_string(post.Speed(9, 0)), "Z3.0",
      "G01Z-2.0F154",   "X10.0Y0.0" + feed,                       "G03I-5.0J0.0",
      "G01X10.0Y8.0",   "G00Z" + FormatNcNumber(post.InitZ(), post.Format())};
  EXPECT_EQ(program, expected);
  const testing_support::FeedReport feeds = testing_support::CheckFeeds(program, post.Feed(9, 0), 154);
  EXPECT_TRUE(feeds.Faults.empty()) << feeds.Describe();
}

// Whether a move is printed is decided by the writer from the words it
// prints: a block whose X and Y words are those last written (about the
// origin, rounded to the post's digits, with or without the decimal
// point) is left out.
TEST(ToolPathData, TheWriterTellsANoMoveByTheWordsItPrints) {
  const MillPost post = MakeDefaultMillPost();
  MillToolWords tool;
  tool.ToolIndex = 9, tool.T = "10", tool.RapidZ = 3, tool.ZFeed = 154;
  struct Case {
    double X, Y;
    bool Point;
    bool Same;
  } const cases[] = {
      {10.0004, 5, true, true},   // both X10.0 about the origin
      {10.0006, 5, true, true},   // X10.0 and X10.001 without the origin's shift
      {10.0010, 5, true, false},  // X10.001
      {10.0004, 5.0006, true, false},
      {10.0004, 5.0004, false, true},  // thousandths: 10000 and 5000
      {10.0016, 5, false, false},
  };
  for (const Case& c : cases) {
    ToolPath path;
    AddMillOpening(path, 0, 0, 10.0004, 5, true);
    AddMillLevel(path, 10.0004, 5, -1);
    AddMillMove(path, ToolMoveKind::kFeed, 10.0004, 5, c.X, c.Y, true).Feed = ToolFeedWord::kAuto;
    AddMillMove(path, ToolMoveKind::kFeed, c.X, c.Y, 30, 5, true).Feed = ToolFeedWord::kAuto;
    NcSettings nc;
    nc.Format = {c.Point, 3};
    nc.OriginX = 0.0004;
    const std::vector<std::string> program = Motion(MillPathLines(path, post, tool, nc));
    // The opening's rapid, speed and Z, the plunge, then one or two cuts.
    ASSERT_GE(program.size(), 5u);
    EXPECT_EQ(program.size() - 4, c.Same ? 1u : 2u) << c.X << " " << c.Y << " " << c.Point;
    EXPECT_NE(program[4].find("F"), std::string::npos) << "the feed goes on the first cut written";
  }
}

// The motion blocks of a program that move nothing: a line or rapid to
// where the tool is, an arc that ends where it starts (read as a whole
// circle); none of the paths below asks for a whole circle.
int BlocksThatMoveNothing(const std::vector<std::string>& program) {
  testing_support::Backplot plot;
  plot.Run(program);
  EXPECT_TRUE(plot.Errors.empty());
  int n = 0;
  for (const auto& m : plot.Moves) n += m.X1 == m.X2 && m.Y1 == m.Y2 && m.Z1 == m.Z2;
  return n;
}

// Whether a path holds a move of `kind` from (fx, fy) to (x, y).
bool HasMove(const ToolPath& path, ToolMoveKind kind, double fx, double fy, double x, double y) {
  for (const ToolMove& m : path.Moves)
    if (m.Kind == kind && std::hypot(m.FromX - fx, m.FromY - fy) < 1e-9 && std::hypot(m.X - x, m.Y - y) < 1e-9)
      return true;
  return false;
}

// The generators make every move they need, also one too short for the
// program's digits; the writer alone leaves out what would print as no move,
// whichever generator made it: a contour's entry of 0.3 micrometres and its
// corner rounded with a radius of 0.2 micrometres, an open chain whose
// start and end points are a fraction of the last digit from its ends, a
// pocket's way back to its start point from the corner a level ended in.
TEST(ToolPathData, TheWriterLeavesOutANoMoveWhicheverGeneratorMadeIt) {
  const MillPost post = MakeDefaultMillPost();
  MillToolWords tool;
  tool.ToolIndex = 9, tool.T = "10", tool.RapidZ = 3, tool.ZFeed = 154;
  auto line = [](double x1, double y1, double x2, double y2) {
    tgCont e;
    e.Kind = 1;
    e.G[0] = x1, e.G[1] = y1, e.G[2] = x2, e.G[3] = y2;
    return e;
  };
  const double kPi = 3.141592653589793;
  tgCont corner;
  corner.Kind = 3;
  corner.G[0] = 0.0002, corner.G[1] = 29.9998, corner.G[2] = 0.0002, corner.G[3] = kPi / 2, corner.G[4] = kPi;
  {
    ContourPathInput in;
    in.Path = {line(25, 0, 50, 0),   line(50, 0, 50, 0.0003),     line(50, 0.0003, 50, 30),
               line(50, 30, 0.0002, 30), corner, line(0, 29.9998, 0, 0), line(0, 0, 25, 0)};
    in.Ax = 25, in.Ay = -10, in.Sx = 25, in.Sy = 0;
    in.ToLeft = false;
    in.ToolRadius = 5;
    in.StartZ = 0, in.ZStep = 2, in.EndZ = -2;
    const ContourPathResult r = ComputeContourPath(in);
    ASSERT_EQ(r.MessageId, 0);
    EXPECT_TRUE(HasMove(r.Path, ToolMoveKind::kFeed, 50, 0, 50, 0.0003));
    EXPECT_TRUE(HasMove(r.Path, ToolMoveKind::kArc, 0.0002, 30, 0, 29.9998));
    const std::vector<std::string> program = Written(r.Path, post, tool);
    EXPECT_EQ(BlocksThatMoveNothing(program), 0) << testing::PrintToString(program);
    EXPECT_EQ(std::count(program.begin(), program.end(), "X50.0Y30.0"), 1);
    const testing_support::FeedReport feeds = testing_support::CheckFeeds(program, post.Feed(9, 0), 154);
    EXPECT_TRUE(feeds.Faults.empty()) << feeds.Describe();
  }
  {
    ContourPathInput in;
    in.Path = {line(10, 10, 50, 10), line(50, 10, 50, 30)};
    in.Ax = 10, in.Ay = 10.0002, in.Ex = 50.0001, in.Ey = 30;
    in.ToolX = -20, in.ToolY = -20;
    in.ToolRadius = 5;
    in.StartZ = 0, in.ZStep = 2, in.EndZ = -4, in.RapidZ = 3, in.InitZ = 50;
    const ContourPathResult r = ComputeOpenContourPath(in);
    EXPECT_TRUE(HasMove(r.Path, ToolMoveKind::kFeed, 10, 10.0002, 10, 10));
    EXPECT_TRUE(HasMove(r.Path, ToolMoveKind::kFeed, 50, 30, 50.0001, 30));
    const std::vector<std::string> program = Written(r.Path, post, tool);
    EXPECT_EQ(BlocksThatMoveNothing(program), 0) << testing::PrintToString(program);
    // Two passes of two cuts each, the cutting feed on the first of each.
    EXPECT_EQ(std::count_if(program.begin(), program.end(),
                            [](const std::string& l) { return l.find("X50.0") != std::string::npos; }),
              4);
    const testing_support::FeedReport feeds = testing_support::CheckFeeds(program, post.Feed(9, 0), 154);
    EXPECT_TRUE(feeds.Faults.empty()) << feeds.Describe();
  }
  {
    PocketPathInput in;
    in.Contour.Entries = Entries(Rect(0, 0, 60, 40));
    in.Contour.ChainStarts = {0};
    in.ToolRadius = 5;
    in.XYStep = 6;
    in.StartX = 5.0002, in.StartY = 5.0001;
    in.StartZ = 0, in.ZStep = 2, in.EndZ = -4, in.RapidZ = 3;
    in.ToolX = -20, in.ToolY = -20;
    const PocketPathResult r = ComputePocketPath(in);
    ASSERT_EQ(r.Status, PocketPathStatus::kOk);
    // Each level ends in the corner beside the start point, and goes back.
    EXPECT_TRUE(HasMove(r.Path, ToolMoveKind::kRapid, 5, 5, 5.0002, 5.0001));
    const std::vector<std::string> program = Written(r.Path, post, tool);
    EXPECT_EQ(BlocksThatMoveNothing(program), 0) << testing::PrintToString(program);
  }
}

// A circle cleared outwards from a start hole at its centre, from its
// inputs alone: the program leaves nothing of the circle and cuts nothing
// outside it, at its feeds; the display's cuts are cuts of the program.
TEST(ToolPathData, APocketOutIsComputedWithoutAWindowThenWrittenAndDrawn) {
  for (const bool toLeft : {true, false}) {
    ContourPathInput in;
    in.CircleX = 10, in.CircleY = 5, in.CircleR = 20;
    in.Ax = 10, in.Ay = 5;
    in.ToLeft = toLeft;
    in.ToolRadius = 5;
    in.XYStep = 6;
    in.StartZ = 0, in.ZStep = 2, in.EndZ = -4;
    in.ToolX = -30, in.ToolY = -30;
    const ContourPathResult r = ComputeOikomiCirclePath(in);
    ASSERT_EQ(r.MessageId, 0);
    ASSERT_FALSE(r.TooManyLevels);
    const MillPost post = MakeDefaultMillPost();
    MillToolWords tool;
    tool.ToolIndex = 9, tool.T = "10", tool.RapidZ = 3, tool.ZFeed = 154;
    const std::vector<std::string> program = Written(r.Path, post, tool);
    ResidualOptions o;
    o.tool_radius = 5;
    o.cut_z = -4;
    const ResidualReport check = CheckResidual(program, {Circle(10, 5, 20), {}}, o);
    EXPECT_TRUE(check.errors.empty());
    EXPECT_LE(check.largest_patch, 0.05) << testing_support::DescribeResidual(check);
    EXPECT_LE(check.gouge, 0.01) << testing_support::DescribeResidual(check);
    const testing_support::FeedReport feeds = testing_support::CheckFeeds(program, post.Feed(9, 0), 154);
    EXPECT_TRUE(feeds.Faults.empty()) << feeds.Describe();
    // The rings run the side asked for: climb or conventional by the side.
    testing_support::Backplot plot;
    plot.Run(program);
    int rings = 0;
    for (const auto& m : plot.Moves)
      if (m.G == 2 || m.G == 3) {
        ++rings;
        EXPECT_EQ(m.G, toLeft ? 3 : 2);
      }
    EXPECT_EQ(rings, 2 * 2);  // two rings on each of two levels
    EXPECT_EQ(DrawnCutsTheProgramMakes(ToolPathSegments(r.Path), program, 5), 2);  // the first level's
  }
  // Refused with its reason, and nothing to write: the tool does not fit.
  ContourPathInput tight;
  tight.CircleR = 4, tight.ToolRadius = 5, tight.XYStep = 2;
  const ContourPathResult refused = ComputeOikomiCirclePath(tight);
  EXPECT_EQ(refused.MessageId, 0x3207C0);
  EXPECT_TRUE(refused.Path.Moves.empty());
}

// A start point outside a closed contour: the rings work on its outer side,
// each the contour moved a step-over farther out (3, 5, 7, 9 and 11 from a
// 40 x 20 rectangle for a tool of radius 3, the last 1 from A), every pass
// from the outermost in to the finishing ring, and back to A.
TEST(ToolPathData, APocketOutFromOutsideAContourClearsItsOuterSide) {
  const double corners[5][2] = {{40, 0}, {0, 0}, {0, 20}, {40, 20}, {40, 0}};  // clockwise: outside on the left
  std::vector<tgCont> path(4);
  for (std::size_t i = 0; i < path.size(); ++i) {
    path[i].Kind = 1;
    path[i].G[0] = corners[i][0], path[i].G[1] = corners[i][1];
    path[i].G[2] = corners[i + 1][0], path[i].G[3] = corners[i + 1][1];
  }
  SplitContourAtPoint(path, 20, -12);
  ContourPathInput in;
  in.Path = path;
  in.Ax = 20, in.Ay = -12;
  in.ToLeft = true;
  in.ToolRadius = 3;
  in.XYStep = 2;
  in.StartZ = 0, in.ZStep = 2, in.EndZ = -4;
  in.ToolX = -30, in.ToolY = -30;
  const ContourPathResult r = ComputeOikomiShapePath(in);
  ASSERT_EQ(r.MessageId, 0);
  const MillPost post = MakeDefaultMillPost();
  MillToolWords tool;
  tool.ToolIndex = 5, tool.T = "06", tool.RapidZ = 3, tool.ZFeed = 154;
  const std::vector<std::string> program = Written(r.Path, post, tool);
  const auto outside = [](double x, double y) {
    return std::hypot(std::max({-x, 0.0, x - 40}), std::max({-y, 0.0, y - 20}));
  };
  testing_support::Backplot plot;
  plot.Run(program);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  double nearest = 1e9, farthest = 0;
  std::vector<double> ringStarts;  // how far out each pass's rings begin, in order
  std::set<double> depths;
  for (const auto& m : plot.Moves) {
    if (m.G == 0 || m.Z1 != m.Z2 || m.Z1 > -1) continue;
    const bool atA = (m.X1 == 20 && m.Y1 == -12) || (m.X2 == 20 && m.Y2 == -12);
    if (!atA)
      for (const auto& [x, y] : testing_support::Backplot::Sample(m, 0.25)) {
        nearest = std::min(nearest, outside(x, y));
        farthest = std::max(farthest, outside(x, y));
      }
    if (m.G == 1 && m.X1 == m.X2 && m.X1 == 20 && m.Y2 < 0 && m.Y2 != -12) ringStarts.push_back(-m.Y2);
    depths.insert(m.Z1);
  }
  EXPECT_NEAR(nearest, 3, 0.001);
  EXPECT_NEAR(farthest, 11, 0.001);
  const std::vector<double> pass = {11, 9, 7, 5, 3};
  std::vector<double> both = pass;
  both.insert(both.end(), pass.begin(), pass.end());
  EXPECT_EQ(ringStarts, both);
  EXPECT_EQ(depths, (std::set<double>{-2, -4}));
}

// Holes from their inputs alone: the writer calls the tool's canned cycle
// once for the run (pecking with the step as Q) and ends it before the
// next move, so the rapid after the holes drills nothing; the display
// marks each hole the program drills.
TEST(ToolPathData, HolesAreComputedWithoutAWindowThenWrittenAndDrawn) {
  const MillPost post = MakeDefaultMillPost();
  int slot = -1;
  for (int s = 0; s < 50 && slot < 0; ++s)
    if (HoleCycleCode(post, s) == 83) slot = s;
  ASSERT_GE(slot, 0) << "the shipped post has a pecking drill";
  HolePathInput in;
  in.Holes = {{0, 10, 10, 0}, {0, 30, 10, 0}, {0, 30, 40, 0}};
  in.ToolRadius = 2.5;
  in.EndZ = -12;
  in.ToolX = 0, in.ToolY = 0;
  ToolPath path = ComputeHolePath(in);
  // A move after the run that names no motion of its own.
  ToolMove away;
  away.Kind = ToolMoveKind::kRapid;
  away.Code = ToolCodeWord::kNever;
  away.X = 60, away.Y = 60;
  path.Moves.insert(path.Moves.end() - 1, away);
  MillToolWords tool;
  tool.ToolIndex = slot, tool.T = "8", tool.RapidZ = 2, tool.ZFeed = 80, tool.Peck = -3;
  const std::vector<std::string> program = Written(path, post, tool);
  testing_support::Backplot plot;
  plot.Run(program);
  EXPECT_TRUE(plot.Errors.empty());
  ASSERT_EQ(plot.Holes.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(plot.Holes[k].Cycle, 83);
    EXPECT_DOUBLE_EQ(plot.Holes[k].X, in.Holes[k].X);
    EXPECT_DOUBLE_EQ(plot.Holes[k].Y, in.Holes[k].Y);
    EXPECT_DOUBLE_EQ(plot.Holes[k].Z, -12);
    EXPECT_DOUBLE_EQ(plot.Holes[k].R, 2);
    EXPECT_DOUBLE_EQ(plot.Holes[k].Q, 3);
  }
  bool wentAway = false;
  for (const auto& m : plot.Moves) wentAway = wentAway || (m.G == 0 && m.X2 == 60 && m.Y2 == 60 && m.Z2 > 0);
  EXPECT_TRUE(wentAway);

  const std::vector<tgClData> segments = ToolPathSegments(path);
  std::vector<std::pair<double, double>> marked;
  for (const tgClData& g : segments)
    if (g.Type == 20) {
      EXPECT_EQ(g.V[2], 2.5);
      marked.push_back({g.V[0], g.V[1]});
    }
  ASSERT_EQ(marked.size(), plot.Holes.size());
  for (std::size_t k = 0; k < marked.size(); ++k)
    EXPECT_EQ(marked[k], std::make_pair(plot.Holes[k].X, plot.Holes[k].Y));
}

// Mouse milling from its inputs alone: the cuts at their feeds around a
// rapid at depth; the display shows every move at depth as the tool's
// sweep, dashed for the rapid, where the program moves.
TEST(ToolPathData, MouseMillingIsComputedWithoutAWindowThenWrittenAndDrawn) {
  PointsPathInput in;
  in.Points = {{0, 0, 0, 0}, {0, 30, 0, 0}, {1, 30, 20, 0}, {0, 0, 20, 0}};
  in.ToolRadius = 3;
  in.StartZ = 0, in.ZStep = 2, in.EndZ = -4, in.InitZ = 50;
  const PointsPathResult r = ComputeMillPointsPath(in);
  ASSERT_FALSE(r.TooManyLevels);
  const MillPost post = MakeDefaultMillPost();
  MillToolWords tool;
  tool.ToolIndex = 9, tool.T = "10", tool.RapidZ = 3, tool.ZFeed = 154;
  const std::vector<std::string> program = Written(r.Path, post, tool);
  const testing_support::FeedReport feeds = testing_support::CheckFeeds(program, post.Feed(9, 0), 154);
  EXPECT_TRUE(feeds.Faults.empty()) << feeds.Describe();
  testing_support::Backplot plot;
  plot.Run(program);
  const std::vector<tgClData> segments = ToolPathSegments(r.Path);
  int sweeps = 0;
  for (const tgClData& g : segments) {
    if (g.Type != 1000 && g.Type != 1001) continue;
    ++sweeps;
    EXPECT_EQ(g.V[4], 3);
    bool found = false;
    for (const auto& m : plot.Moves)
      found = found || (m.G == (g.Type == 1000 ? 0 : 1) && m.Z2 < 0 && m.X1 == g.V[0] && m.Y1 == g.V[1] &&
                        m.X2 == g.V[2] && m.Y2 == g.V[3]);
    EXPECT_TRUE(found) << "a sweep drawn from " << g.V[0] << ", " << g.V[1] << " the program does not move";
  }
  EXPECT_EQ(sweeps, 3);  // the first pass's
}

// Partial Z level from its inputs alone: a level whose offset fails stops
// the levels with its reason; the levels before it stay a whole program
// that ends with the tool up, and the chain handed back is the last cut.
TEST(ToolPathData, APartialZLevelStopsAtTheLevelItCannotOffset) {
  ContourPathInput in;
  // A U 10 wide: the tool centre cannot pass 8 inside it.
  in.Path = Entries({{0, 30, 0}, {0, 0, 0}, {10, 0, 0}, {10, 30, 0}});
  in.Path.pop_back();  // the open chain (0, 30) - (0, 0) - (10, 0) - (10, 30)
  in.Ax = -10, in.Ay = 30, in.Ex = 20, in.Ey = 30;
  in.Levels = {{0, -2}, {-1, -4}, {8, -6}, {-2, -8}};
  in.ApproachZ = 5;
  in.ToolRadius = 3;
  const ContourPathResult r = ComputePartialZLevelPath(in);
  EXPECT_TRUE(r.Interfered);
  EXPECT_NE(r.OpenOffset, OpenOffsetResult::kDone);
  int levels = 0;
  for (const ToolMove& m : r.Path.Moves) levels += m.Kind == ToolMoveKind::kLevel;
  EXPECT_EQ(levels, 2);
  ASSERT_FALSE(r.Path.Moves.empty());
  EXPECT_EQ(r.Path.Moves.back().Kind, ToolMoveKind::kClosing);
  const MillPost post = MakeDefaultMillPost();
  MillToolWords tool;
  tool.ToolIndex = 9, tool.T = "10", tool.RapidZ = 3, tool.ZFeed = 154;
  testing_support::Backplot plot;
  plot.Run(Written(r.Path, post, tool));
  EXPECT_TRUE(plot.Errors.empty());
  ASSERT_FALSE(plot.Moves.empty());
  double lowest = 0;
  for (const auto& m : plot.Moves) lowest = std::min(lowest, m.Z2);
  EXPECT_EQ(lowest, -4);
  EXPECT_EQ(plot.Moves.back().Z2, post.InitZ());
  EXPECT_EQ(r.LastContour.size(), in.Path.size());
}

// A die cut by the wire from a start hole inside a plate, from its inputs
// alone: written through the shipped wire-cut post and read back by the
// tests' wire-EDM reading (the G41 offset applied by the reader): the wire
// centre runs the offset inside the plate, with one stop; the display
// shows the start hole and the wire-centre path at the offset.
TEST(ToolPathData, AWireCutIsComputedWithoutAWindowThenWrittenAndDrawn) {
  const CheckLoop plate = Rect(0, 0, 60, 40);
  const double ax = 30, ay = 20, offset = 0.125;
  CutContourInput in;
  in.Contour = Entries(plate);
  SplitContourAtPoint(in.Contour, ax, ay);
  in.Ax = ax, in.Ay = ay;
  in.G41 = true;
  in.StopLength = 2;
  in.WireOffset = offset;
  const CutPathResult r = ComputeCutContourPath(in);
  EXPECT_NEAR(r.Length, 200 + 2 * 20, 1e-9);  // the contour, in and out

  const CutPost post = MakeDefaultCutPost();
  NcSettings nc;
  nc.Format = post.Format();
  const std::vector<std::string> program = CutPathLines(r.Path, post, CutWords{1, false, 0}, nc);
  testing_support::WireBackplot plot;
  plot.Run(program, offset);
  EXPECT_TRUE(plot.Errors.empty());
  EXPECT_EQ(plot.Stops.size(), 1u);
  // The distance of a point from the plate's edges, negative outside.
  const auto inside = [](double x, double y) { return std::min({x, 60 - x, y, 40 - y}); };
  int along = 0;
  for (std::size_t k = 0; k < plot.Wire.size(); ++k) {
    if (plot.WireSide[k] != 2) continue;
    ++along;
    EXPECT_NEAR(inside(plot.Wire[k].X2, plot.Wire[k].Y2), offset, 0.001);
  }
  EXPECT_GE(along, 4);

  const std::vector<tgClData> segments = ToolPathSegments(r.Path);
  ASSERT_GE(segments.size(), 7u);
  EXPECT_EQ(segments[1].Type, 20);  // the start hole
  EXPECT_EQ(segments[1].V[0], ax);
  int shown = 0;
  for (std::size_t k = 3; k < segments.size(); ++k) {
    ASSERT_EQ(segments[k].Type, 1);
    ++shown;
    EXPECT_NEAR(inside(segments[k].V[0], segments[k].V[1]), offset, 1e-6);
    EXPECT_NEAR(inside(segments[k].V[2], segments[k].V[3]), offset, 1e-6);
  }
  EXPECT_GE(shown, 4);
}

}  // namespace
}  // namespace qz
