#include "cam/mill/mill_post.h"
#include "cam/mill/mill_holes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qz_mill_post_test";
  std::filesystem::create_directories(dir);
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
  std::filesystem::remove_all(dir);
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

}  // namespace
}  // namespace qz
