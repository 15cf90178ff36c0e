#include "cadlib/base/ci_file_names.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_folder.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

class LongFileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / "Drawing Number 1.dwg") << "x";
    std::ofstream(dir_ / "b.dxf") << "x";
    std::ofstream(dir_ / "a.DXF") << "x";
    fs::create_directories(dir_ / "Sub Folder");
    std::ofstream(dir_ / "Sub Folder" / "Part.dwg") << "x";
  }
  std::string In(const std::string& rel) const { return (dir_.path() / rel).string(); }
  qz::testing::ScratchFolder dir_{"longnames"};
};

TEST_F(LongFileNames, AnEntryIsItsOwnLongNameAndAMissingOneHasNone) {
  struct Case {
    const char* asked;
    const char* name;
  } cases[] = {
      {"Drawing Number 1.dwg", "Drawing Number 1.dwg"},
      {"Sub Folder", "Sub Folder"},                  // folders too
      {"drawing number 1.DWG", "Drawing Number 1.dwg"},  // as spelled on disk
      {"*.dxf", "a.DXF"},                            // the first match in name order
      {"?.dxf", "a.DXF"},
      {"Sub*", "Sub Folder"},
      {"missing.dwg", ""},
      {"*.dwf", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetLongFileName(In(c.asked)), c.name) << c.asked;
    EXPECT_EQ(ShortToLongFileName(In(c.asked)), c.name) << c.asked;
  }
  EXPECT_EQ(GetLongFileName(In("Sub Folder\\Part.dwg")), "Part.dwg") << "a backslash separates too";
  EXPECT_EQ(GetLongFileName(dir_.path().string() + "/"), "") << "no name part";
}

TEST_F(LongFileNames, LongPathsAreWholeOrShowTheMissingComponent) {
  EXPECT_EQ(ShortToLongPath(In("Sub Folder/Part.dwg")), In("Sub Folder/Part.dwg"));
  EXPECT_EQ(ShortToLongPath(In("sub folder/part.DWG")), In("Sub Folder/Part.dwg"));
  // A component that is not found contributes an empty name.
  EXPECT_EQ(ShortToLongPath(In("Sub Folder/none.dwg")), In("Sub Folder/"));
  EXPECT_EQ(ShortToLongPath(In("gone/Part.dwg")), In("") + "/");
  // The name itself when its long name is the same ignoring case, else the long path.
  EXPECT_EQ(GetLongFileNameIsNeeded(In("Sub Folder/Part.dwg")), In("Sub Folder/Part.dwg"));
  EXPECT_EQ(GetLongFileNameIsNeeded(In("sub folder/part.dwg")), In("sub folder/part.dwg"));
  EXPECT_EQ(GetLongFileNameIsNeeded(In("sub folder/*.dwg")), In("Sub Folder/Part.dwg"));
  EXPECT_EQ(GetLongFileNameIsNeeded(In("Sub Folder/none.dwg")), In("Sub Folder/"));
}

TEST(LongModuleNames, NameTheRunningProgram) {
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(GetLongModuleName(false), exe);
  EXPECT_EQ(GetFileName(), exe);
  EXPECT_EQ(GetApplicationName(), exe);
  EXPECT_EQ(fs::path(exe).filename(), "cadlib_tests");
}

}  // namespace
}  // namespace cadlib
