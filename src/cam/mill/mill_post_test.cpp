#include "cam/mill/mill_post.h"
#include "cam/mill/mill_holes.h"
#include "cam/mill/proc_info_dlg.h"

#include <gtest/gtest.h>

#include "platform/text_cp932.h"
#include "support/scratch_folder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace qz {
namespace {

const std::string kShipped = std::string(QZ_SOURCE_DIR) + "/data/Post/ISO-3AXIS.MP8";

TEST(MillPost, TheShippedPostIsTheDefaultPost) {
  const MillPost made = MakeDefaultMillPost();
  EXPECT_EQ(made.Check(), "");
  if (std::getenv("QZ_UPDATE_REFERENCES")) {
    ASSERT_TRUE(made.Save(kShipped));
  }
  MillPost shipped;
  std::string error;
  ASSERT_TRUE(shipped.Load(kShipped, error)) << error;
  EXPECT_TRUE(shipped.Image() == made.Image());
  EXPECT_EQ(shipped.Dia(9), 10.0);
  EXPECT_EQ(shipped.TCode(9), 10);
  EXPECT_EQ(shipped.MaterialName(0), "S45C");
  EXPECT_EQ(shipped.InitZ(), 100.0);
  EXPECT_EQ(ToolDisplayName(shipped, 9), "EM D10 END MILL");
}

TEST(MillPost, ShortDamagedAndMissingFilesAreRefusedAndTheImageKept) {
  const qz::testing::ScratchFolder scratch("mill-post");
  const std::filesystem::path& dir = scratch.path();
  MillPost good = MakeDefaultMillPost();
  const std::string shortFile = (dir / "short.MP8").string();
  {
    std::ofstream out(shortFile, std::ios::binary);
    out.write(reinterpret_cast<const char*>(good.Image().data()), 3064);
  }
  MillPost damaged = MakeDefaultMillPost();
  damaged.SetU8(3053, 7);  // digits setting 7
  const std::string damagedFile = (dir / "damaged.MP8").string();
  ASSERT_TRUE(damaged.Save(damagedFile));
  MillPost nan = MakeDefaultMillPost();
  nan.SetDouble(3064 + 24, std::nan(""));
  const std::string nanFile = (dir / "nan.MP8").string();
  ASSERT_TRUE(nan.Save(nanFile));
  for (const std::string& path : {shortFile, damagedFile, nanFile, (dir / "none.MP8").string()}) {
    MillPost post = MakeDefaultMillPost();
    std::string error;
    EXPECT_FALSE(post.Load(path, error)) << path;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(post.Image() == good.Image()) << path;
  }
}

// A post of the older version (its magic, the header and the tool records
// it has) is upgraded: the bytes keep their offsets, the missing records
// are empty, the magic becomes this version's. A file with neither magic,
// or an older one shorter than the header or longer than a post, is
// refused.
TEST(MillPost, OlderPostsAreUpgradedAndForeignOnesRefused) {
  const MillPost good = MakeDefaultMillPost();
  std::string old(good.Image().begin(), good.Image().begin() + 3064 + 176 * 20 + 100);
  std::memcpy(old.data(), MillPost::kOldMagic, 16);
  MillPost post;
  std::string error;
  ASSERT_TRUE(post.LoadBytes(old, "OLD.MIL", error)) << error;
  EXPECT_TRUE(post.Upgraded());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(post.Image().data())), "QZMIL POST V8.0");
  EXPECT_EQ(post.InitZ(), 100.0);
  EXPECT_EQ(post.Dia(19), 20.0);
  EXPECT_EQ(post.TCode(19), 20);
  EXPECT_EQ(post.Dia(20), 0.0) << "the part record beyond the file's end is zero";
  EXPECT_EQ(post.Dia(30), 0.0);
  const std::string current(good.Image().begin(), good.Image().end());
  ASSERT_TRUE(post.LoadBytes(current, "NEW.MP8", error));
  EXPECT_FALSE(post.Upgraded());

  std::string noMagic = current;
  noMagic[0] = 0;
  std::string oldLong = current + "x";
  std::memcpy(oldLong.data(), MillPost::kOldMagic, 16);
  const std::string oldShort = old.substr(0, 3000);
  for (const std::string& data : {noMagic, oldLong, oldShort}) {
    MillPost kept = MakeDefaultMillPost();
    kept.SetMaterialName(9, "KEPT");
    EXPECT_FALSE(kept.LoadBytes(data, "X", error));
    EXPECT_NE(error.find("MILL"), std::string::npos) << error;
    EXPECT_EQ(kept.MaterialName(9), "KEPT");
  }
}

// The canned cycle of a tool: its record's cycle byte when that names a
// cycle, else the tool kind's.
TEST(MillPost, TheHoleCycleFollowsTheCycleByteOrTheToolKind) {
  MillPost post = MakeDefaultMillPost();
  struct Row {
    int Kind, CycleByte, Cycle;
  } rows[] = {{3, 0, 83}, {4, 0, 84}, {5, 0, 82}, {7, 0, 85}, {8, 0, 86}, {1, 0, 81},
              {3, 81, 81}, {4, 73, 73}, {1, 89, 89}, {3, 76, 83}, {8, 255, 86}};
  for (const Row& r : rows) {
    post.SetU8(post.ToolBase(50), r.Kind);
    post.SetU8(post.ToolBase(50) + 167, r.CycleByte);
    EXPECT_EQ(HoleCycleCode(post, 50), r.Cycle) << r.Kind << " " << r.CycleByte;
  }
  // The shipped hole tools.
  EXPECT_EQ(HoleCycleCode(post, 32), 83);
  EXPECT_EQ(HoleCycleCode(post, 35), 84);
  EXPECT_EQ(post.Dia(37), 20.0);
}

// The process slots follow the tool records: 1024 slots of 568 bytes fill
// the file to its end; a slot's name at 0, its step count at 32, its steps
// of 32 bytes from 40 (tool u16, end Z, R point, Z step as doubles).
TEST(MillPost, ProcessSlotsRoundTripAtTheirOffsets) {
  MillPost post = MakeDefaultMillPost();
  EXPECT_EQ(post.ProcessBase(0), 3064u + 176u * 1024u);
  EXPECT_EQ(post.ProcessBase(1023) + 568, MillPost::kSize);
  const std::vector<HoleProcessStep> steps = {{31, -1, 3, 0}, {1024, -12.5, 2, 1.25}};
  post.SetProcessName(1023, "LAST SLOT");
  post.SetProcessSteps(1023, steps);
  const std::size_t b = 764920 - 568;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&post.Image()[b])), "LAST SLOT");
  EXPECT_EQ(post.Image()[b + 32], 2);
  EXPECT_EQ(post.Image()[b + 72], 0x00);  // tool 1024 = 0x0400, little-endian
  EXPECT_EQ(post.Image()[b + 73], 0x04);
  double endZ = 0;
  std::memcpy(&endZ, &post.Image()[b + 72 + 8], 8);
  EXPECT_EQ(endZ, -12.5);

  const std::string bytes(post.Image().begin(), post.Image().end());
  MillPost read;
  std::string error;
  ASSERT_TRUE(read.LoadBytes(bytes, "P.MP8", error)) << error;
  EXPECT_TRUE(read.Image() == post.Image());
  EXPECT_EQ(read.FindProcess("LAST SLOT"), 1023);
  ASSERT_EQ(read.ProcessSteps(1023).size(), 2u);
  EXPECT_EQ(read.ProcessSteps(1023)[1].Tool, 1024);
  EXPECT_EQ(read.ProcessSteps(1023)[1].ZStep, 1.25);
  EXPECT_EQ(read.FindProcess(""), -1);
  EXPECT_EQ(read.FindProcess("NONE SUCH"), -1);
}

// A process slot with values no post has is refused as a damaged post; the
// loaded post is kept.
TEST(MillPost, ImpossibleProcessValuesAreRefused) {
  const auto setStep = [](MillPost& p, std::size_t at, double v) { p.SetDouble(p.StepBase(5, 1) + at, v); };
  struct Case {
    const char* What;
    std::function<void(MillPost&)> Spoil;
  };
  const Case cases[] = {
      {"17 steps", [](MillPost& p) { p.SetU8(p.ProcessBase(5) + 32, 17); }},
      {"tool 0", [](MillPost& p) { p.SetU16(p.StepBase(5, 1), 0); }},
      {"tool 1025", [](MillPost& p) { p.SetU16(p.StepBase(5, 1), 1025); }},
      {"end Z not a number", [&](MillPost& p) { setStep(p, 8, std::nan("")); }},
      {"R point far away", [&](MillPost& p) { setStep(p, 16, 1e6); }},
      {"Z step below 0", [&](MillPost& p) { setStep(p, 24, -1); }},
      {"end Z above R", [&](MillPost& p) { setStep(p, 8, 4); }},
  };
  for (const Case& c : cases) {
    MillPost bad = MakeDefaultMillPost();
    bad.SetProcessName(5, "P");
    bad.SetProcessSteps(5, {{31, -1, 3, 0}, {33, -10, 3, 2}});
    ASSERT_EQ(bad.Check(), "");
    c.Spoil(bad);
    MillPost kept = MakeDefaultMillPost();
    std::string error;
    EXPECT_FALSE(kept.LoadBytes(std::string(bad.Image().begin(), bad.Image().end()), "BAD.MP8", error)) << c.What;
    EXPECT_NE(error.find(platform::Jp("壊れています")), std::string::npos) << c.What;
    EXPECT_TRUE(kept.Image() == MakeDefaultMillPost().Image()) << c.What;
  }
  // Steps beyond the count are not values of the post.
  MillPost spare = MakeDefaultMillPost();
  spare.SetU16(spare.StepBase(0, 10), 5000);
  EXPECT_EQ(spare.Check(), "");
}

// Posts with zeros where the processes are (an older post, or one written
// before the slots had a use) have none.
TEST(MillPost, PostsWithoutProcessesHaveNone) {
  MillPost zero = MakeDefaultMillPost();
  std::fill(zero.Image().begin() + MillPost::kProcessBase, zero.Image().end(), 0);
  MillPost read;
  std::string error;
  ASSERT_TRUE(read.LoadBytes(std::string(zero.Image().begin(), zero.Image().end()), "Z.MP8", error)) << error;
  EXPECT_FALSE(read.HasProcesses());
  std::string old(zero.Image().begin(), zero.Image().begin() + 3064 + 176 * 40);
  std::memcpy(old.data(), MillPost::kOldMagic, 16);
  ASSERT_TRUE(read.LoadBytes(old, "OLD.MIL", error)) << error;
  EXPECT_FALSE(read.HasProcesses());
  EXPECT_EQ(read.FindProcess("M4 TAP"), -1);
}

// The shipped processes use the shipped hole tools and can make stages.
TEST(MillPost, TheShippedProcessesUseItsHoleTools) {
  const MillPost post = MakeDefaultMillPost();
  ASSERT_TRUE(post.HasProcesses());
  int named = 0;
  for (int slot = 0; slot < MillPost::kProcessCount; ++slot) {
    if (post.ProcessName(slot).empty()) continue;
    ++named;
    EXPECT_EQ(CheckHoleProcess(post, post.ProcessName(slot)), "") << slot;
    for (const HoleProcessStep& s : post.ProcessSteps(slot)) {
      EXPECT_GE(s.Tool, 31);
      EXPECT_LE(s.Tool, 38);
      EXPECT_LT(s.EndZ, s.RPoint);
    }
  }
  EXPECT_EQ(named, 3);
  const std::vector<HoleProcessStep> tap = post.ProcessSteps(post.FindProcess("M4 TAP"));
  ASSERT_EQ(tap.size(), 3u);
  EXPECT_EQ(HoleCycleCode(post, tap.back().Tool - 1), 84);
  // A process whose tool has no diameter cannot make stages.
  MillPost noDia = post;
  noDia.SetProcessSteps(0, {{900, -1, 3, 0}});
  EXPECT_EQ(CheckHoleProcess(noDia, "M4 TAP"), "工具径登録値がおかしい。");
  EXPECT_EQ(CheckHoleProcess(post, "NONE SUCH"), "加工工程がありません。");
}

}  // namespace
}  // namespace qz
