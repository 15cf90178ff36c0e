#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/text_cp932.h"
#include "support/env_guard.h"
#include "support/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using qz::testing::EnvGuard;

void Touch(const fs::path& p, const std::string& text = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UserFolders, MapStoredPathMovesProgramFolderPathsToTheUser) {
  const std::string program = "/opt/qz/";
  const std::string user = "/home/u/Documents/QZCAD8/";
  struct Case {
    const char* stored;
    const char* mapped;
  } cases[] = {
      // The defaults the settings stored in the program folder.
      {"/opt/qz/DRAW", "/home/u/Documents/QZCAD8/DRAW"},
      {"/opt/qz/SYMBOL", "/home/u/Documents/QZCAD8/SYMBOL"},
      {"/opt/qz\\draw\\BackUp\\", "/home/u/Documents/QZCAD8/draw/BackUp/"},
      {"/opt/qz/Script\\\x92\xB7\x8C\x8A.pas", "/home/u/Documents/QZCAD8/Script/\x92\xB7\x8C\x8A.pas"},
      // Shipped data the user does not write, other folders, look-alikes: kept.
      {"/opt/qz/Lang", "/opt/qz/Lang"},
      {"/opt/qz", "/opt/qz"},
      {"/opt/qzz/DRAW", "/opt/qzz/DRAW"},
      {"/home/u/parts", "/home/u/parts"},
      {"relative/DRAW", "relative/DRAW"},
      // Windows installs: from the first user folder on, else after the drive.
      {"C:\\Program Files\\QZCAD8\\DRAW", "/home/u/Documents/QZCAD8/DRAW"},
      {"c:/QZCAD8/nc/", "/home/u/Documents/QZCAD8/nc/"},
      {"D:\\work\\parts", "/home/u/Documents/QZCAD8/work/parts"},
      {"C:\\", "/home/u/Documents/QZCAD8/"},
      // "ソ" ends in 0x5C: no separator.
      {"E:\\\x83\x5C\x83\x74\x83\x67", "/home/u/Documents/QZCAD8/\x83\x5C\x83\x74\x83\x67"},
  };
  for (const Case& c : cases) EXPECT_EQ(MapStoredPath(c.stored, program, user), c.mapped) << c.stored;
  // A program kept in one folder (the user folder is the program folder):
  // the paths stay as they were written.
  EXPECT_EQ(MapStoredPath("/opt/qz/Script\\a.pas", program, program), "/opt/qz/Script\\a.pas");
  EXPECT_EQ(MapStoredPath("/opt/qz\\DRAW", program, "/opt/qz"), "/opt/qz\\DRAW");
  // Without a user folder nothing moves.
  EXPECT_EQ(MapStoredPath("/opt/qz/DRAW", program, ""), "/opt/qz/DRAW");
  EXPECT_EQ(MapStoredPath("", program, user), "");
}

TEST(UserFolders, LocateFollowsTheXdgVariablesAndFindsAnInstalledDataFolder) {
  qz::testing::ScratchFolder dir("userfolders");
  EnvGuard env;
  const std::string home = (dir / "home").string();
  fs::create_directories(home);
  env.Set("HOME", home);
  env.Set("XDG_CONFIG_HOME", std::nullopt);
  env.Set("XDG_DATA_HOME", std::nullopt);
  // An installed layout: bin/ beside share/qzcad8/Lang.
  fs::create_directories(dir / "usr" / "bin");
  fs::create_directories(dir / "usr" / "share" / "qzcad8" / "Lang");
  const std::string bin = (dir / "usr" / "bin").string() + "/";

  ProgramFolders f = LocateProgramFolders(bin);
  EXPECT_EQ(f.program, (dir / "usr" / "share" / "qzcad8").string() + "/");
  EXPECT_EQ(f.config, home + "/.config/QZCAD8/");
  EXPECT_EQ(f.data, home + "/.local/share/QZCAD8/");
  EXPECT_EQ(f.documents, home + "/QZCAD8/");

  fs::create_directories(dir / "home" / "Documents");
  env.Set("XDG_CONFIG_HOME", (dir / "cfg").string());
  env.Set("XDG_DATA_HOME", (dir / "data").string());
  f = LocateProgramFolders(bin);
  EXPECT_EQ(f.config, (dir / "cfg").string() + "/QZCAD8/");
  EXPECT_EQ(f.data, (dir / "data").string() + "/QZCAD8/");
  EXPECT_EQ(f.documents, home + "/Documents/QZCAD8/");
  // user-dirs.dirs names the documents folder (a Japanese desktop's 文書).
  Touch(dir / "cfg" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/\xE6\x96\x87\xE6\x9B\xB8\"\n");
  EXPECT_EQ(LocateProgramFolders(bin).documents, home + "/" + Utf8ToCp932("\xE6\x96\x87\xE6\x9B\xB8") + "/QZCAD8/");

  // A build tree: the data beside the executable wins.
  fs::create_directories(dir / "usr" / "bin" / "Lang");
  EXPECT_EQ(LocateProgramFolders(bin).program, bin);
  // Neither: the executable's folder.
  const std::string bare = (dir / "bare").string() + "/";
  fs::create_directories(dir / "bare");
  EXPECT_EQ(LocateProgramFolders(bare).program, bare);
}

TEST(UserFolders, ShippedFoldersAreCopiedOnceAndWritable) {
  qz::testing::ScratchFolder dir("shipped");
  const fs::path program = dir / "program";
  const fs::path user = dir / "user";
  Touch(program / "SYMBOL" / "S.QS7", "symbol");
  Touch(program / "TITLE" / "A4.WK8", "frame");
  Touch(program / "Script" / "sub" / "x.pas", "script");
  Touch(program / "Post" / "ISO.MP8", "post");
  fs::create_symlink("/etc/passwd", program / "Post" / "link.MP8");
  // The user already has a title folder of his own (another case).
  Touch(user / "title" / "mine.WK8", "mine");
  // The shipped files are read only, as in an installed program.
  for (const auto& e : fs::recursive_directory_iterator(program))
    if (e.is_regular_file()) fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(program / "SYMBOL", fs::perms::owner_read | fs::perms::owner_exec);

  const std::string from = program.string() + "/";
  const std::string to = user.string() + "/";
  EXPECT_TRUE(CopyShippedFolders(from, to, kShippedUserFolders));
  EXPECT_EQ(Read(user / "SYMBOL" / "S.QS7"), "symbol");
  EXPECT_EQ(Read(user / "Script" / "sub" / "x.pas"), "script");
  EXPECT_EQ(Read(user / "Post" / "ISO.MP8"), "post");
  EXPECT_FALSE(fs::exists(fs::symlink_status(user / "Post" / "link.MP8"))) << "links are not copied";
  EXPECT_FALSE(fs::exists(user / "title" / "A4.WK8")) << "the user's own folder is left alone";
  EXPECT_FALSE(fs::exists(user / "TITLE" / "A4.WK8"));
  // The copies belong to the user: a new symbol can be added and a copy changed.
  // (By the mode bits: the super-user writes whatever they say.)
  auto ownerWrites = [](const fs::path& p) {
    return (fs::status(p).permissions() & fs::perms::owner_write) != fs::perms::none;
  };
  EXPECT_TRUE(ownerWrites(user / "SYMBOL"));
  EXPECT_TRUE(ownerWrites(user / "SYMBOL" / "S.QS7"));
  EXPECT_TRUE(ownerWrites(user / "Post" / "ISO.MP8"));

  // A symbol the user deleted stays deleted on the next start.
  fs::remove(user / "SYMBOL" / "S.QS7");
  EXPECT_TRUE(CopyShippedFolders(from, to, kShippedUserFolders));
  EXPECT_FALSE(fs::exists(user / "SYMBOL" / "S.QS7"));
  fs::permissions(program / "SYMBOL", fs::perms::owner_all);
}

TEST(UserFolders, CopyReportsAFolderItCannotMake) {
  qz::testing::ScratchFolder dir("shippedbad");
  Touch(dir / "program" / "SYMBOL" / "S.QS7");
  Touch(dir / "program" / "TITLE" / "A4.WK8");
  // Where the user's folder should go lies a file.
  Touch(dir / "user");
  EXPECT_FALSE(CopyShippedFolders((dir / "program").string(), (dir / "user").string(), kShippedUserFolders));
}

}  // namespace
}  // namespace platform
