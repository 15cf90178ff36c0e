#include "cadlib/fonts/ci_shx_paths.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include <unistd.h>

namespace cadlib {
namespace {

namespace fs = std::filesystem;

/// A registry made of maps: sub-keys by (root, key), values by (root, key, name).
class FakeRegistry : public IciRegistry {
 public:
  std::map<std::pair<int, std::string>, std::vector<std::string>> keys;
  std::map<std::tuple<int, std::string, std::string>, std::string> values;
  mutable std::vector<TciRegistryAccess> accesses;
  bool GetKeyNames(TciRegistryRoot root, const std::string& key, TciRegistryAccess access,
                   std::vector<std::string>& names) const override {
    accesses.push_back(access);
    auto it = keys.find({root, key});
    if (it == keys.end()) return false;
    names = it->second;
    return true;
  }
  bool ReadString(TciRegistryRoot root, const std::string& key, const std::string& name, TciRegistryAccess,
                  std::string& value) const override {
    auto it = values.find({root, key, name});
    if (it == values.end()) return false;
    value = it->second;
    return true;
  }
};

class CiShxPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    for (const char* d : {"A", "B", "Empty", "TV/Support", "TV/Fonts"}) fs::create_directories(root_ / d);
    for (const char* f : {"A/txt.shx", "B/ROMANS.SHX", "TV/Support/x.shx", "TV/Fonts/y.shx", "Empty/readme.txt"})
      std::ofstream(root_ / f) << "x";
    saved_ = sSHXSearchPaths;
  }
  void TearDown() override {
    sSHXSearchPaths = saved_;
    Win32MajorVersion = Win32MinorVersion = 0;
  }
  std::string Dir(const char* d) const { return (root_ / d).string(); }
  qz::testing::ScratchFolder scratch_{"shx"};
  fs::path root_;
  std::string saved_;
};

TEST_F(CiShxPaths, FoldersQualifyByHoldingShxFiles) {
  EXPECT_TRUE(IsSHXFolder(Dir("A")));
  EXPECT_TRUE(IsSHXFolder(Dir("B") + "\\"));  // any case, trailing separator
  EXPECT_FALSE(IsSHXFolder(Dir("Empty")));
  EXPECT_FALSE(IsSHXFolder(Dir("Missing")));
  EXPECT_FALSE(IsSHXFolder(""));
}

TEST_F(CiShxPaths, AutoCADProfilesOfEveryProductAreVisited) {
  FakeRegistry reg;
  const std::string base = "Software\\Autodesk\\AutoCAD";
  reg.keys[{rrCurrentUser, base}] = {"R24.0"};
  reg.keys[{rrCurrentUser, base + "\\R24.0"}] = {"ACAD-1", "ACAD-2"};
  reg.keys[{rrCurrentUser, base + "\\R24.0\\ACAD-1\\Profiles"}] = {"Default"};
  reg.keys[{rrCurrentUser, base + "\\R24.0\\ACAD-2\\Profiles"}] = {"Other"};
  reg.values[{rrCurrentUser, base + "\\R24.0\\ACAD-1\\Profiles\\Default\\General", "ACAD"}] =
      Dir("A") + ";" + Dir("Empty") + ";" + Dir("B");
  reg.values[{rrCurrentUser, base + "\\R24.0\\ACAD-2\\Profiles\\Other\\General", "ACAD"}] = Dir("A") + ";";
  TciStringList list;
  EXPECT_TRUE(FindAutoCADSHXPaths(&list, &reg));
  ASSERT_EQ(list.Count(), 3);  // duplicates are kept
  EXPECT_EQ(list.Get(0), Dir("A"));
  EXPECT_EQ(list.Get(1), Dir("B"));
  EXPECT_EQ(list.Get(2), Dir("A"));
  TciStringList none;
  EXPECT_FALSE(FindAutoCADSHXPaths(&none));  // no registry here
  EXPECT_FALSE(FindAutoCADSHXPaths(nullptr, &reg));
}

TEST_F(CiShxPaths, TrueViewKeepsOnlyDwgViewerProductsAndBothViews) {
  FakeRegistry reg;
  const std::string base = "Software\\Autodesk\\DWG TrueView";
  reg.keys[{rrCurrentUser, base}] = {"R1"};
  reg.keys[{rrCurrentUser, base + "\\R1"}] = {"DWGVIEWR-1", "OTHER"};
  reg.values[{rrCurrentUser, base + "\\R1\\DWGVIEWR-1", "RoamableRootFolder"}] = Dir("TV");
  reg.values[{rrLocalMachine, base + "\\R1\\DWGVIEWR-1", "Location"}] = Dir("TV") + "\\";
  reg.values[{rrCurrentUser, base + "\\R1\\OTHER", "RoamableRootFolder"}] = Dir("A");
  TciStringList list;
  EXPECT_TRUE(FindDWGTrueViewSHXPaths(&list, &reg));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), Dir("TV") + "\\Support");
  EXPECT_EQ(list.Get(1), Dir("TV") + "\\Fonts");
  EXPECT_EQ(reg.accesses.front(), raNone);

  Win32MajorVersion = 6;
  reg.accesses.clear();
  TciStringList twice;
  EXPECT_TRUE(FindDWGTrueViewSHXPaths(&twice, &reg));
  EXPECT_EQ(twice.Count(), 2);  // the second view adds nothing new
  EXPECT_EQ(reg.accesses.front(), rax86);
  EXPECT_EQ(reg.accesses.back(), rax64);
}

TEST_F(CiShxPaths, VendorFoldersAreAddedOnce) {
  FakeRegistry reg;
  reg.values[{rrCurrentUser, "Software\\ZiziDavo\\Resources\\SHX", ""}] =
      Dir("B") + ";" + Dir("A") + ";" + Dir("Empty");
  TciStringList list;
  list.Add(Dir("B"));
  EXPECT_TRUE(FindCISHXPaths(&list, &reg));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(1), Dir("A"));
  EXPECT_FALSE(FindCISHXPaths(&list, &reg));  // nothing left to test
  TciStringList all;
  EXPECT_TRUE(FindSHXPaths(&all, &reg));
}

TEST_F(CiShxPaths, SearchPathGrowsByNewFoldersOnly) {
  struct Case { const char* before; const char* folder; const char* after; } cases[] = {
      {"c:\\fonts;", "C:\\Fonts", "c:\\fonts;"},
      {"", "C:\\Fonts", "C:\\Fonts;"},
      {"c:\\fonts", "C:\\Fonts", "c:\\fonts"},  // found once ";" is added for the test
      {"D:\\A", "C:\\B", "D:\\A;C:\\B;"},       // never run together
  };
  for (const auto& c : cases) {
    sSHXSearchPaths = c.before;
    TciStringList list;
    list.Add(c.folder);
    SetSHXSearchPaths(&list);
    EXPECT_EQ(sSHXSearchPaths, c.after) << c.before;
  }
}

TEST_F(CiShxPaths, Win32VersionCheck) {
  struct Case { int major, minor; bool ok; } cases[] = {{6, 0, true}, {5, 1, true}, {5, 0, false}, {0, 0, false}};
  for (const auto& c : cases) {
    Win32MajorVersion = c.major;
    Win32MinorVersion = c.minor;
    EXPECT_EQ(CheckWin32Version(5, 1), c.ok) << c.major << "." << c.minor;
  }
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

TEST_F(CiShxPaths, TheProgramsOwnFontsFolderComesFirst) {
  TciStringList list;
  EXPECT_TRUE(FindProgramSHXPaths(&list, Dir("TV")));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0), Dir("TV") + "\\Fonts");
  EXPECT_FALSE(FindProgramSHXPaths(&list, Dir("TV")));  // listed once
  EXPECT_FALSE(FindProgramSHXPaths(&list, Dir("A")));   // no Fonts folder there
  // The fonts shipped in the source tree's data folder (the program
  // folder's copy): the default text font is found along that path.
  TciStringList shipped;
  ASSERT_TRUE(FindProgramSHXPaths(&shipped, std::string(QZ_SOURCE_DIR) + "/data"));
  TciSHXFontList fonts(shipped.Get(0), "simplex.shx");
  EXPECT_FALSE(fonts.GetDefaultFontPath().empty());
}

}  // namespace
}  // namespace cadlib
