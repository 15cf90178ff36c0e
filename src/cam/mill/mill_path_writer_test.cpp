// The blocks every milling stage shares (the opening block at the stage's
// first point, the closing block) and the feed words of the cuts, as the
// milling writer prints them for the post's settings and the tool's record.
#include "cam/mill/mill_path_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_post.h"
#include "cam/tool_path.h"

namespace qz {
namespace {

constexpr int kWriterSlot = 11;  // tool number 12

// The shipped post with tool 12 given its numbers, speed and feed for the
// first material, and M codes 8 and 0.
MillPost WriterPost() {
  MillPost post = MakeDefaultMillPost();
  const std::size_t b = post.ToolBase(kWriterSlot);
  post.SetU16(b + 58, 12);    // T
  post.SetU16(b + 60, 7);     // H
  post.SetU16(b + 64, 8);     // first M code
  post.SetU16(b + 170, 0);    // second M code
  post.SetU8(b + 166, 0);     // M codes after the spindle line
  post.SetU16(b + 88, 1200);  // S of material 0
  post.SetU16(b + 108, 450);  // F of material 0
  return post;
}

MillToolWords WriterTool() {
  MillToolWords tool;
  tool.ToolIndex = kWriterSlot;
  tool.Material = 0;
  tool.T = "12";
  tool.RapidZ = 3;
  tool.ZFeed = 150;
  return tool;
}

TEST(MillStageBlocks, TheOpeningBlockFollowsThePostsSettingsLineByLine) {
  struct Case {
    const char* name;
    std::function<void(MillPost&)> post;
    NcSettings nc;
    std::vector<std::string> expected;  // after the prefix "10011"
  };
  const MillPost shipped = WriterPost();
  const std::string comment = "{(T12 " + ToolDisplayName(shipped, kWriterSlot) + " H07)";
  NcSettings plain;
  plain.Format = shipped.Format();
  NcSettings shifted = plain;
  shifted.OriginX = 5, shifted.OriginY = -5, shifted.WorkOffset = 56;
  const std::vector<Case> cases = {
      {"standard changer: length line with H, speed and M03 apart, M codes after them",
       [](MillPost&) {},
       plain,
       {"T12", "{G17G40G49G80", comment, "$G90G00X10.0Y20.0", "{G43Z100.0H07", "$S1200", "{M03", "{M08",
        "$Z3.0"}},
      {"T and M06 together: the same length line",
       [](MillPost& p) { p.SetU8(3049, 1); },
       plain,
       {"T12", "{G17G40G49G80", comment, "$G90G00X10.0Y20.0", "{G43Z100.0H07", "$S1200", "{M03", "{M08",
        "$Z3.0"}},
      {"no tool changer: G92 and no H word",
       [](MillPost& p) { p.SetU8(3049, 2); },
       plain,
       {"T12", "{G17G40G49G80", comment, "$G90G00X10.0Y20.0", "{G92Z100.0", "$S1200", "{M03", "{M08", "$Z3.0"}},
      {"an unknown changer mode: no length line at all",
       [](MillPost& p) { p.SetU8(3049, 3); },
       plain,
       {"T12", "{G17G40G49G80", comment, "$G90G00X10.0Y20.0", "$S1200", "{M03", "{M08", "$Z3.0"}},
      {"G56 for G43 and M01 after the length line",
       [](MillPost& p) {
         p.SetU8(3055, 1);
         p.SetU8(3051, 1);
       },
       plain,
       {"T12", "{G17G40G49G80", comment, "$G90G00X10.0Y20.0", "{G56Z100.0H07M01", "$S1200", "{M03", "{M08",
        "$Z3.0"}},
      {"speed and M03 on one line, the M codes before it",
       [](MillPost& p) {
         p.SetU8(3057, 1);
         p.SetU8(p.ToolBase(kWriterSlot) + 166, 1);
       },
       plain,
       {"T12", "{G17G40G49G80", comment, "$G90G00X10.0Y20.0", "{G43Z100.0H07", "{M08", "{S1200M03", "$Z3.0"}},
      {"both M codes on one line; none without them",
       [](MillPost& p) { p.SetU16(p.ToolBase(kWriterSlot) + 170, 9); },
       plain,
       {"T12", "{G17G40G49G80", comment, "$G90G00X10.0Y20.0", "{G43Z100.0H07", "$S1200", "{M03", "{M08M09",
        "$Z3.0"}},
      {"no M codes: no M-code line",
       [](MillPost& p) { p.SetU16(p.ToolBase(kWriterSlot) + 64, 0); },
       plain,
       {"T12", "{G17G40G49G80", comment, "$G90G00X10.0Y20.0", "{G43Z100.0H07", "$S1200", "{M03", "$Z3.0"}},
      {"only the first five head lines, empty ones left out",
       [](MillPost& p) {
         for (int i = 0; i < 10; ++i) p.SetParmC(i, i == 2 ? "" : "H" + std::to_string(i));
       },
       plain,
       {"T12", "{H0", "{H1", "{H3", "{H4", comment, "$G90G00X10.0Y20.0", "{G43Z100.0H07", "$S1200", "{M03",
        "{M08", "$Z3.0"}},
      {"the work offset in the rapid code, X and Y about the origin",
       [](MillPost& p) { p.SetU8(3045, 1); },
       shifted,
       {"T12", "{G17G40G49G80", comment, "$G90G56G00X5.0Y25.0", "{G43Z100.0H07", "$S1200", "{M03", "{M08",
        "$Z3.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MillPost post = WriterPost();
    c.post(post);
    std::vector<std::string> words;
    for (const std::string& line : MillOpeningLines(post, WriterTool(), c.nc, 10, 20, true)) {
      ASSERT_EQ(line.substr(0, 5), "10011") << line;
      words.push_back(line.substr(5));
    }
    EXPECT_EQ(words, c.expected);
  }
}

// The end lines need three characters; only the first five are written.
TEST(MillStageBlocks, TheClosingBlockRetractsAndWritesTheFirstFiveEndLinesOfThreeCharactersOrMore) {
  MillPost post = WriterPost();
  const char* const ends[10] = {"M05", "M9", "", "M30", "G28Z0", "M06", "M07", "M08", "M09", "M10"};
  for (int i = 0; i < 10; ++i) post.SetParmD(i, ends[i]);
  NcSettings nc;
  nc.Format = post.Format();
  const std::vector<std::string> expected = {"10011$G00Z100.0", "10011}M05", "10011}M30", "10011}G28Z0"};
  EXPECT_EQ(MillClosingLines(post, WriterTool(), nc), expected);
}

// F is written as the other integer words are, with two digits at least:
// the cutting feed on the first cut after the plunge, the plunge feed on
// the plunge.
TEST(MillStageBlocks, FeedsBelowTenAreWrittenWithTwoDigits) {
  MillPost post = WriterPost();
  post.SetU16(post.ToolBase(kWriterSlot) + 108, 5);
  MillToolWords tool = WriterTool();
  tool.ZFeed = 7;
  ToolPath path;
  path.ToolRadius = 5;
  AddMillOpening(path, 0, 0, 0, 0, true);
  AddMillLevel(path, 0, 0, -2);
  AddMillMove(path, ToolMoveKind::kFeed, 0, 0, 10, 0, true).Feed = ToolFeedWord::kAuto;
  AddMillMove(path, ToolMoveKind::kFeed, 10, 0, 10, 10, true).Feed = ToolFeedWord::kAuto;
  AddMillClosing(path, 10, 10);
  NcSettings nc;
  nc.Format = post.Format();
  std::vector<std::string> motion;
  for (const std::string& line : MillPathLines(path, post, tool, nc))
    if (line[5] == '$') motion.push_back(line.substr(6));
  const std::vector<std::string> expected = {"G90G00X0.0Y0.0", "S1200", "Z3.0", "G01Z-2.0F07", "X10.0Y0.0F05",
                                             "X10.0Y10.0", "G00Z100.0"};
  EXPECT_EQ(motion, expected);
}

}  // namespace
}  // namespace qz
