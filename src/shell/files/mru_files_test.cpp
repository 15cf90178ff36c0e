#include "shell/files/mru_files.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/text_cp932.h"
#include "shell/window/shell_test_folder.h"

namespace qz {
namespace {

using Paths = std::vector<std::string>;

TEST(MRUFiles, AddMovesAnEqualPathToTheTopWithTheNewCase) {
  TMRUFiles mru;
  mru.AddFile("/d/A.ra8");
  mru.AddFile("/d/B.ra8");
  mru.AddFile("/D/a.RA8");
  EXPECT_EQ(mru.Items(), (Paths{"/D/a.RA8", "/d/B.ra8"}));
  mru.AddFile("");
  EXPECT_EQ(mru.Count(), 2);
}

TEST(MRUFiles, TenthFileDropsTheOldestAndLoweringMaxDropsFromTheEnd) {
  TMRUFiles mru;
  for (int i = 1; i <= 10; ++i) mru.AddFile("f" + std::to_string(i));
  ASSERT_EQ(mru.Count(), 9);
  EXPECT_EQ(mru.Items().front(), "f10");
  EXPECT_EQ(mru.Items().back(), "f2");
  mru.SetMaxEntries(5);
  EXPECT_EQ(mru.Items(), (Paths{"f10", "f9", "f8", "f7", "f6"}));
  mru.AddFile("f11");
  EXPECT_EQ(mru.Items(), (Paths{"f11", "f10", "f9", "f8", "f7"}));
  mru.SetMaxEntries(0);  // at least one
  EXPECT_EQ(mru.Items(), (Paths{"f11"}));
}

TEST(MRUFiles, CaptionsNumberTheFirstTenAndDoubleAmpersands) {
  TMRUFiles mru;
  mru.SetMaxEntries(12);
  for (int i = 12; i >= 1; --i) mru.AddFile("/d/f" + std::to_string(i) + ".ra8");
  EXPECT_EQ(mru.EntryCaption(0), "&1 /d/f1.ra8");
  EXPECT_EQ(mru.EntryCaption(9), "&10 /d/f10.ra8");
  EXPECT_EQ(mru.EntryCaption(10), "  /d/f11.ra8");
  EXPECT_EQ(mru.EntryCaption(12), "");
  EXPECT_EQ(mru.EntryHint(1), "Opens /d/f2.ra8");

  mru.AddFile("/d/R&D.ra8");
  EXPECT_EQ(mru.EntryCaption(0), "&1 /d/R&&D.ra8");
  mru.FullPath = false;
  mru.Numbered = false;
  EXPECT_EQ(mru.EntryCaption(0), "R&&D.ra8");
  EXPECT_EQ(mru.EntryHint(0), "Opens /d/R&D.ra8");
}

TEST(MRUFiles, ClickFiresWithThePathOfTheEntry) {
  TMRUFiles mru;
  mru.AddFile("a");
  mru.AddFile("b");
  std::string chosen;
  mru.OnClick = [&](TMRUFiles* sender, const std::string& path) {
    EXPECT_EQ(sender, &mru);
    chosen = path;
  };
  mru.DoClick(1);
  EXPECT_EQ(chosen, "a");
  chosen.clear();
  mru.DoClick(5);
  EXPECT_EQ(chosen, "");
}

TEST(SameTextIgnoringCase, FoldsAsciiOnly) {
  EXPECT_TRUE(SameTextIgnoringCase("ABC.ra8", "abc.RA8"));
  EXPECT_FALSE(SameTextIgnoringCase("abc", "abd"));
  // "ア" (0x83 0x41) and "ヂ"-like second bytes are never case-folded.
  EXPECT_FALSE(SameTextIgnoringCase(platform::Jp("ア"), std::string("\x83\x61")));
}

class MRUIni : public testing_support::ProgramFolderTest {};

TEST_F(MRUIni, LoadStopsAtTheFirstMissingKeyAndSkipsDuplicates) {
  WriteFile("QZCAD8.ini", "[FileHistory]\r\nFile1=/a.ra8\r\nFile3=/c.ra8\r\n");
  TMRUFiles mru;
  mru.LoadFromIni(form_.IniPath, "FileHistory");
  EXPECT_EQ(mru.Items(), (Paths{"/a.ra8"}));

  WriteFile("QZCAD8.ini", "[FileHistory]\r\nFile1=/a.ra8\r\nFile2=/A.RA8\r\nFile3=/c.ra8\r\n");
  mru.LoadFromIni(form_.IniPath, "FileHistory");
  EXPECT_EQ(mru.Items(), (Paths{"/a.ra8", "/c.ra8"}));
}

TEST_F(MRUIni, SaveErasesTheSectionAndWritesTheEntries) {
  WriteFile("QZCAD8.ini",
            "[FileHistory]\r\nFile1=1\r\nFile2=2\r\nFile3=3\r\nFile4=4\r\nFile5=5\r\n"
            "[CONFIG]\r\nGrid=5\r\n");
  TMRUFiles mru;
  mru.LoadFromIni(form_.IniPath, "FileHistory");
  ASSERT_EQ(mru.Count(), 5);
  mru.SetMaxEntries(3);
  ASSERT_TRUE(mru.SaveToIni(form_.IniPath, "FileHistory"));
  platform::TIniFile ini(form_.IniPath);
  EXPECT_EQ(ini.ReadSection("FileHistory"), (Paths{"File1", "File2", "File3"}));
  EXPECT_EQ(ini.ReadString("FileHistory", "File3", ""), "3");
  EXPECT_EQ(ini.ReadString("CONFIG", "Grid", ""), "5");

  TMRUFiles reread;
  reread.LoadFromIni(form_.IniPath, "FileHistory");
  EXPECT_EQ(reread.Items(), mru.Items());
}

TEST_F(MRUIni, MissingFileGivesAnEmptyList) {
  TMRUFiles mru;
  mru.AddFile("x");
  mru.LoadFromIni(form_.IniPath, "FileHistory");
  EXPECT_EQ(mru.Count(), 0);
}

}  // namespace
}  // namespace qz
