#include "platform/paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/text_cp932.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards; `Cp()` gives it as a system path.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qz-paths-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { fs::remove_all(root_); }
  void Touch(const std::string& rel) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << "x";
  }
  std::string Cp(const std::string& rel_cp932 = "") const {
    return FromNativePath(root_.string()) + "\\" + rel_cp932;
  }
  fs::path root_;
};

struct SplitCase {
  const char* path;
  const char* name;
  const char* folder;
  const char* ext;
  const char* changed;  // ChangeFileExt(path, ".RA8")
};

TEST(Paths, SplitsInTheWindowsManner) {
  const std::vector<SplitCase> cases = {
      {"C:\\prog\\DRAW\\a.ra8", "a.ra8", "C:\\prog\\DRAW\\", ".ra8", "C:\\prog\\DRAW\\a.RA8"},
      {"/home/u/Lang/Japanese.txt", "Japanese.txt", "/home/u/Lang/", ".txt", "/home/u/Lang/Japanese.RA8"},
      {"mixed/dir\\f.tar.gz", "f.tar.gz", "mixed/dir\\", ".gz", "mixed/dir\\f.tar.RA8"},
      {"no_ext", "no_ext", "", "", "no_ext.RA8"},
      {"dir.d\\file", "file", "dir.d\\", "", "dir.d\\file.RA8"},  // a dot in a folder is no extension
      {"folder\\", "", "folder\\", "", "folder\\.RA8"},
      {"name.", "name.", "", ".", "name.RA8"},
      {"", "", "", "", ".RA8"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(ChangeFileExt(c.path, ".RA8"), c.changed);
  }
  EXPECT_EQ(ChangeFileExt("a\\b.wk8", ""), "a\\b");
}

TEST(Paths, DoubleByteCharacterEndingIn5CIsNoSeparator) {
  // "表" is 0x95 0x5C and "ソ" is 0x83 0x5C in CP932.
  std::string folder = Jp("図表");
  std::string path = folder + "\\" + Jp("ソ.txt");
  EXPECT_EQ(ExtractFileName(path), Jp("ソ.txt"));
  EXPECT_EQ(ExtractFilePath(path), folder + "\\");
  EXPECT_EQ(ExtractFileName(Jp("表")), Jp("表"));
  EXPECT_EQ(ExtractFilePath(Jp("表")), "");
  EXPECT_EQ(JoinPath(Jp("表"), "a"), Jp("表") + "\\a");
  EXPECT_EQ(ToNativePath(path), "図表/ソ.txt");
}

TEST(Paths, JoinsWithOneSeparator) {
  EXPECT_EQ(JoinPath("a", "b"), "a\\b");
  EXPECT_EQ(JoinPath("a\\", "b"), "a\\b");
  EXPECT_EQ(JoinPath("a/", "\\b"), "a/b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_EQ(JoinPath("a", ""), "a");
}

TEST_F(PathsTest, FindsExistingNamesWhateverTheirCase) {
  Touch("Draw/BackUp/frame.WK8");
  EXPECT_TRUE(DirectoryExists(Cp("DRAW\\BACKUP")));
  EXPECT_TRUE(FileExists(Cp("draw\\backup\\FRAME.wk8")));
  EXPECT_FALSE(FileExists(Cp("DRAW\\BACKUP")));  // a folder is not a file
  EXPECT_FALSE(DirectoryExists(Cp("DRAW\\BACKUP\\frame.wk8")));
  EXPECT_FALSE(FileExists(Cp("DRAW\\frame.wk8")));
  EXPECT_EQ(ResolvePath(Cp("DRAW\\BACKUP\\FRAME.wk8")), (root_ / "Draw/BackUp/frame.WK8").string());
  // A new name keeps its spelling below the folders found.
  EXPECT_EQ(ResolvePath(Cp("draw\\NEW\\File.ra8")), (root_ / "Draw/NEW/File.ra8").string());
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(DirectoryExists(""));
}

// A name asked for while missing, in a folder left alone long enough for
// its listing to be kept, is found in any case once it is there, and lost
// again once it is gone.
TEST_F(PathsTest, NamesAddedOrRemovedInASettledFolderAreSeen) {
  Touch("Conf/other.ini");
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  const std::string asked = Cp("CONF\\QZCAD8.INI");
  EXPECT_FALSE(FileExists(asked));
  EXPECT_FALSE(FileExists(asked));  // the second look uses the kept listing
  Touch("Conf/qzcad8.ini");
  EXPECT_EQ(ResolvePath(asked), (root_ / "Conf/qzcad8.ini").string());
  fs::rename(root_ / "Conf/qzcad8.ini", root_ / "Conf/gone.ini");
  EXPECT_FALSE(FileExists(asked));
  EXPECT_TRUE(FileExists(Cp("conf\\GONE.ini")));
}

TEST_F(PathsTest, ExactSpellingWinsOverAnotherCase) {
  Touch("a.txt");
  Touch("A.txt");
  EXPECT_EQ(ResolvePath(Cp("A.txt")), (root_ / "A.txt").string());
  EXPECT_EQ(ResolvePath(Cp("a.txt")), (root_ / "a.txt").string());
}

TEST_F(PathsTest, JapaneseNamesCrossTheFileSystemEdgeAsUtf8) {
  Touch("図面/部品.ra8");
  EXPECT_TRUE(FileExists(Cp(Jp("図面\\部品.ra8"))));
  EXPECT_EQ(FindFiles(Cp(Jp("図面\\*.RA8"))), std::vector<std::string>{Jp("部品.ra8")});
}

TEST_F(PathsTest, ForceDirectoriesReusesFoldersInAnyCase) {
  fs::create_directories(root_ / "Draw");
  ASSERT_TRUE(ForceDirectories(Cp("DRAW\\BACKUP\\Deep")));
  EXPECT_TRUE(fs::is_directory(root_ / "Draw/BACKUP/Deep"));
  EXPECT_FALSE(fs::exists(root_ / "DRAW"));
  EXPECT_TRUE(ForceDirectories(Cp("draw\\backup")));  // already there
  Touch("blocker");
  EXPECT_FALSE(ForceDirectories(Cp("blocker\\sub")));
  EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(PathsTest, FindFilesMatchesCaseInsensitivelyAndListsFilesOnly) {
  Touch("Lang/Japanese.TXT");
  Touch("Lang/english.txt");
  Touch("Lang/readme.md");
  Touch("Lang/notes.txt.bak");
  fs::create_directories(root_ / "Lang/folder.txt");
  EXPECT_EQ(FindFiles(Cp("LANG\\*.txt")), (std::vector<std::string>{"english.txt", "Japanese.TXT"}));
  EXPECT_EQ(FindFiles(Cp("lang\\*.*")).size(), 4u);
  EXPECT_TRUE(FindFiles(Cp("Missing\\*.txt")).empty());
}

TEST(Paths, MatchesMasks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  const std::vector<Case> cases = {
      {"Japanese.txt", "*.TXT", true},  {"a.txt.bak", "*.txt", false}, {"noext", "*.*", true},
      {"abc", "a?c", true},             {"ac", "a?c", false},          {"abc", "*", true},
      {"frame.wk8", "*.WK?", true},     {"x", "", false},              {"", "*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
  // "?" takes a double-byte character whole, and only ASCII letters fold:
  // 0x83 0x41 and 0x83 0x61 are two different characters.
  EXPECT_TRUE(MatchesMask(Jp("ア.txt"), "?.txt"));
  EXPECT_FALSE(MatchesMask("\x83\x41", "\x83\x61"));
}

TEST(Paths, NamesFromFilesStayInsideTheirFolder) {
  struct Case {
    const char* name;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"bolt.qs7", true},       {"sub\\bolt.qs7", true},   {"..\\secret", false},
      {"sub/../../x", false},   {"..", false},             {"/etc/passwd", false},
      {"\\share\\x", false},    {"C:\\x.qs7", false},      {"", false},
      {"a..b.qs7", true},       {"sub\\..", false},
  };
  for (const Case& c : cases) {
    auto p = PathInsideFolder("/prog/SYMBOL\\", c.name);
    EXPECT_EQ(p.has_value(), c.allowed) << c.name;
    if (p) {
      EXPECT_EQ(*p, std::string("/prog/SYMBOL\\") + c.name);
    }
  }
  // A NUL inside the name is refused too.
  EXPECT_FALSE(PathInsideFolder("/prog", std::string("a\0/../../x", 10)).has_value());
  // "ソ" ends in 0x5C, which is no separator: "ソ.." is a plain name.
  EXPECT_TRUE(PathInsideFolder("/prog", Jp("ソ..")).has_value());
}

TEST(Paths, ExecutableFolderHoldsTheRunningProgram) {
  std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  char exe[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_TRUE(FileExists(folder + ExtractFileName(exe)));
}

}  // namespace
}  // namespace platform
