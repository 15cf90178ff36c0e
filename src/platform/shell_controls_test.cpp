#include "platform/shell_controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const ShellList& list) {
  std::vector<std::string> out;
  for (const ShellEntry& e : list.Items()) out.push_back(e.Name + (e.IsFolder ? "/" : ""));
  return out;
}

class ShellListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch_ / "top" / "Beta");
    fs::create_directories(scratch_ / "top" / "alpha");
    fs::create_directories(scratch_ / "top" / ".cache");
    for (const char* f : {"zeta.ra8", "Apple.dxf", ".hidden"}) std::ofstream(scratch_ / "top" / f) << "12345";
    top_ = FromNativePath((scratch_ / "top").string()) + "/";
  }
  qz::testing::ScratchFolder scratch_{"shell-list"};
  std::string top_;
};

TEST_F(ShellListTest, ListsFoldersFirstThenFilesIgnoringCaseWithoutHiddenEntries) {
  ShellList list(nullptr);
  ASSERT_TRUE(list.SetFolder(top_.substr(0, top_.size() - 1)));  // no closing separator given
  EXPECT_EQ(list.Folder(), top_);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha/", "Beta/", "Apple.dxf", "zeta.ra8"}));
  EXPECT_EQ(list.Items()[static_cast<std::size_t>(list.IndexOf("Apple.dxf"))].Size, 5u);
  // A new file shows after a refresh.
  std::ofstream(scratch_ / "top" / "b.txt") << "x";
  EXPECT_EQ(list.IndexOf("b.txt"), -1);
  list.Refresh();
  EXPECT_GE(list.IndexOf("b.txt"), 0);
}

TEST_F(ShellListTest, RefusesWhatIsNoFolderAndKeepsItsPlace) {
  ShellList list(nullptr);
  ASSERT_TRUE(list.SetFolder(top_));
  int changes = 0;
  list.OnFolderChange = [&](Component*) { ++changes; };
  for (const std::string& bad : {top_ + "zeta.ra8", top_ + "missing/", std::string("C:\\"), std::string("relative/"),
                                std::string()}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(list.SetFolder(bad));
    EXPECT_EQ(list.Folder(), top_);
  }
  EXPECT_EQ(changes, 0);
  // "." and ".." steps are taken out.
  ASSERT_TRUE(list.SetFolder(top_ + "alpha/../Beta/./"));
  EXPECT_EQ(list.Folder(), top_ + "Beta/");
  EXPECT_EQ(changes, 1);
}

TEST_F(ShellListTest, UpGoesToTheParentAndStopsAtTheRoot) {
  ShellList list(nullptr);
  ASSERT_TRUE(list.SetFolder(top_ + "alpha/"));
  ASSERT_TRUE(list.GoUp());
  EXPECT_EQ(list.Folder(), top_);
  ASSERT_TRUE(list.SetFolder("/"));
  EXPECT_FALSE(list.GoUp());
  EXPECT_EQ(list.Folder(), "/");
}

TEST_F(ShellListTest, OpeningAFolderEntersItAndAFileGoesToTheHandler) {
  ShellList list(nullptr);
  ASSERT_TRUE(list.SetFolder(top_));
  std::vector<std::string> opened;
  list.OnOpenFile = [&](Component*, const std::string& path) { opened.push_back(path); };
  list.OpenItem(list.IndexOf("zeta.ra8"));
  EXPECT_EQ(opened, (std::vector<std::string>{top_ + "zeta.ra8"}));
  EXPECT_EQ(list.Folder(), top_);
  list.OpenItem(list.IndexOf("Beta"));
  EXPECT_EQ(list.Folder(), top_ + "Beta/");
  EXPECT_TRUE(list.Items().empty());
  list.OpenItem(0);  // nothing there: nothing happens
  list.OpenItem(-1);
  EXPECT_EQ(opened.size(), 1u);
  // A folder removed after the list was read: the list is read again.
  ASSERT_TRUE(list.SetFolder(top_));
  fs::remove(scratch_ / "top" / "alpha");
  list.OpenItem(list.IndexOf("alpha"));
  EXPECT_EQ(list.Folder(), top_);
  EXPECT_EQ(list.IndexOf("alpha"), -1);
}

TEST(ShellTreeTest, APickedFolderIsSelectedAndReported) {
  ShellTree tree(nullptr);
  int changes = 0;
  tree.OnChange = [&](Component*) { ++changes; };
  tree.SelectFolder("/no/such/folder/here");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(tree.Folder(), "/");
  const std::string tmp = FromNativePath(fs::temp_directory_path().lexically_normal().string());
  tree.SelectFolder(tmp);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(tree.Folder(), tmp.back() == '/' ? tmp : tmp + "/");
}

}  // namespace
}  // namespace platform
