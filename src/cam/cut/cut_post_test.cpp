#include "cam/cut/cut_post.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/text_cp932.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

const std::string kShipped = std::string(QZ_SOURCE_DIR) + "/data/Post/ISO-WEDM.cp8";

TEST(CutPost, TheShippedPostIsTheDefaultPost) {
  const CutPost made = MakeDefaultCutPost();
  EXPECT_EQ(made.Check(), "");
  if (std::getenv("QZ_UPDATE_REFERENCES")) {
    ASSERT_TRUE(made.Save(kShipped));
  }
  CutPost shipped;
  std::string error;
  ASSERT_TRUE(shipped.Load(kShipped, error)) << error;
  EXPECT_TRUE(shipped.Image() == made.Image());
  EXPECT_EQ(std::filesystem::file_size(kShipped), 32032u);
  // Material names at 16 + 65 i.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&shipped.Image()[16 + 65 * 2])), "S45C t20");
  EXPECT_EQ(shipped.MaterialName(0), "SKD11 t20");
  EXPECT_EQ(shipped.OffsetNumber(0), 1);
  EXPECT_EQ(shipped.WireOffset(0), 0.12);
  EXPECT_EQ(shipped.TabLength(0), 2.0);
  EXPECT_EQ(shipped.HeaderLine(0), "G90G92X0Y0");
  EXPECT_EQ(shipped.OptionText(1), "M01;");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(shipped.Image().data())), "QZCUT POST V8.0");
}

// A post of the older version (25,132 bytes with its magic) is converted:
// its fields keep their offsets and the magic becomes this version's; an
// older magic on a file of another size is refused.
TEST(CutPost, OlderPostsAreConverted) {
  const CutPost good = MakeDefaultCutPost();
  std::string old(good.Image().begin(), good.Image().begin() + CutPost::kOldSize);
  std::memcpy(old.data(), CutPost::kOldMagic, 16);
  CutPost post;
  std::string error;
  ASSERT_TRUE(post.LoadBytes(old, "OLD.CUT", error)) << error;
  EXPECT_TRUE(post.Upgraded());
  EXPECT_TRUE(post.Image() == good.Image());
  EXPECT_FALSE(post.LoadBytes(old + "x", "LONG.CUT", error));
  EXPECT_NE(error.find(platform::Jp("はカット定義ファイルではありません。")), std::string::npos);
  EXPECT_TRUE(post.Image() == good.Image());
}

TEST(CutPost, ShortForeignDamagedAndMissingFilesAreRefusedAndTheImageKept) {
  const qz::testing::ScratchFolder scratch("cut-post");
  const std::filesystem::path& dir = scratch.path();
  const CutPost good = MakeDefaultCutPost();
  const std::string bytes(good.Image().begin(), good.Image().end());
  std::string foreign = bytes;
  foreign[3] = 'X';
  std::string damaged = bytes;
  damaged[2292] = 7;  // digits
  std::string badOffset = bytes;
  badOffset[CutPost::MaterialBase(1) + 15] = 0x7F;  // offset NaN
  badOffset[CutPost::MaterialBase(1) + 14] = 0xF8;
  const struct {
    const char* Name;
    std::string Data;
    const char* Message;
  } cases[] = {
      {"short.cp8", bytes.substr(0, 32031), "はカット定義ファイルではありません。"},
      {"long.cp8", bytes + "x", "はカット定義ファイルではありません。"},
      {"foreign.cp8", foreign, "はカット定義ファイルではありません。"},
      {"mill.MP8", std::string(764920, '\0'), "はカット定義ファイルではありません。"},
      {"digits.cp8", damaged, "は壊れています。"},
      {"nan.cp8", badOffset, "は壊れています。"},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / c.Name).string();
    {
      std::ofstream out(path, std::ios::binary);
      out.write(c.Data.data(), static_cast<std::streamsize>(c.Data.size()));
    }
    CutPost post = MakeDefaultCutPost();
    post.SetMaterialName(4, "KEPT");
    std::string error;
    EXPECT_FALSE(post.Load(path, error)) << c.Name;
    EXPECT_NE(error.find(platform::Jp(c.Message)), std::string::npos) << c.Name << ": " << error;
    EXPECT_EQ(post.MaterialName(4), "KEPT") << c.Name;
  }
  CutPost post;
  std::string error;
  EXPECT_FALSE(post.Load((dir / "missing.cp8").string(), error));
  EXPECT_NE(error.find(platform::Jp("を開けません。")), std::string::npos);
}

}  // namespace
}  // namespace qz
