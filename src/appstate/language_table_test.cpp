#include "appstate/language_table.h"

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "shell/window/main_form.h"
#include "shell/window/shell_test_folder.h"

namespace qz {

using Entry = TMainForm::tgMessageBuf;
static bool operator==(const Entry& a, const Entry& b) { return a.Id == b.Id && a.Text == b.Text; }
[[maybe_unused]] static void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{0x" << std::hex << e.Id << ", \"" << e.Text << "\"}";
}

namespace {

using platform::Jp;
using testing_support::ProgramFolderTest;
class LanguageFileLoading : public ProgramFolderTest {};

struct LoadCase {
  const char* name;
  std::string file;                // Lang/Japanese.txt bytes
  std::vector<Entry> expected;     // the table afterwards
  std::string message;             // the one message shown, or none
};

class LanguageLoad : public ProgramFolderTest,
                     public testing::WithParamInterface<LoadCase> {};

TEST_P(LanguageLoad, FillsTheTableAsTheLinesSay) {
  const auto& c = GetParam();
  WriteFile("Lang/Japanese.txt", c.file);
  form_.LoadLanguageFile();
  EXPECT_EQ(form_.MessageTable, c.expected);
  auto& r = platform::HeadlessResponder();
  if (!c.message.empty()) {
    ASSERT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(r.shown[0].text, c.message);
    EXPECT_EQ(r.shown[0].caption, "");
    EXPECT_EQ(r.shown[0].flags & platform::MB_ICONMASK, platform::MB_ICONEXCLAMATION);
  } else {
    EXPECT_TRUE(r.shown.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageLoad, testing::Values(
    LoadCase{"CrLfLines", "000010 QZCAD8\r\n090000 " + Jp("オペレーションエラー") + "\r\n",
             {{0x10, "QZCAD8"}, {0x90000, Jp("オペレーションエラー")}}, ""},
    LoadCase{"LoneCrAndLfAndNoLastLineEnd", "000001 a\r000002 b\n000003 c",
             {{1, "a"}, {2, "b"}, {3, "c"}}, ""},
    LoadCase{"SevenCharactersGiveEmptyText", "000010 \n", {{0x10, ""}}, ""},
    LoadCase{"ShortLinesSkipped", "\n00001\n000010\n000011 x\n", {{0x11, "x"}}, ""},
    LoadCase{"CommentsAndTextsWithSlashesSkipped",
             "// header\n000100 http://x\n000101 ok\n", {{0x101, "ok"}}, ""},
    LoadCase{"SeparatorIsAnyCharacter", "000020:abc\n000021\tdef\n",
             {{0x20, "abc"}, {0x21, "def"}}, ""},
    LoadCase{"BlanksOfTextKept", "000030   two blanks  \n", {{0x30, "  two blanks  "}}, ""},
    LoadCase{"LowerAndUpperHex", "0a0000 low\n0A0000 up\nFFFFFF max\n",
             {{0xA0000, "low"}, {0xA0000, "up"}, {0xFFFFFF, "max"}}, ""},
    // A bad line leaves the table as it was (empty here) and is named.
    LoadCase{"BadIdKeepsTheOldTable", "// c\n000001 before\n\n00001G bad\n000002 after\n", {},
             "Language File Error... Line : 4"},
    LoadCase{"SignInIdKeepsTheOldTable", "000001 a\n-00001 b\n", {}, "Language File Error... Line : 2"},
    LoadCase{"Utf8BomFailsFirstEntry", "\xEF\xBB\xBF" "000001 a\n", {}, "Language File Error... Line : 1"},
    LoadCase{"Utf8BomOnCommentLineIsSkipped", "\xEF\xBB\xBF// c\n000001 a\n", {{1, "a"}}, ""},
    LoadCase{"NulEndsTheText", std::string("000001 a\n000002 b\0" "000003 c\n", 27),
             {{1, "a"}, {2, "b"}}, ""},
    LoadCase{"LongTextLoadedWhole", "000040 " + std::string(300, 'x') + "\n",
             {{0x40, std::string(300, 'x')}}, ""},
    LoadCase{"EmptyFile", "", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageFileLoading, ABadFileLeavesTheTableThatWasLoadedWhole) {
  WriteFile("Lang/Japanese.txt", "000010 QZ\n000100 new\n");
  form_.LoadLanguageFile();
  ASSERT_EQ(form_.MessageTable.size(), 2u);
  WriteFile("Lang/Japanese.txt", "000100 newer\nXYZ123 bad\n000200 after\n");
  form_.LoadLanguageFile();
  EXPECT_EQ(form_.MessageTable, (std::vector<Entry>{{0x10, "QZ"}, {0x100, "new"}}));
  EXPECT_EQ(GetLangText(&form_, 0x100), "new");
  ASSERT_EQ(platform::HeadlessResponder().shown.size(), 1u);
  EXPECT_EQ(platform::HeadlessResponder().shown[0].text, "Language File Error... Line : 2");
}

TEST_F(LanguageFileLoading, MissingLanguageFileShowsMessageOnceAndLeavesTableEmpty) {
  form_.LoadLanguageFile();
  EXPECT_TRUE(form_.MessageTable.empty());
  auto& r = platform::HeadlessResponder();
  ASSERT_EQ(r.shown.size(), 1u);
  EXPECT_EQ(r.shown[0].text, "Language Files Not Found...");
  EXPECT_EQ(r.shown[0].caption, "");
  EXPECT_EQ(GetLangText(&form_, 16), "***");
}

TEST_F(LanguageFileLoading, LanguageKeyOfConfigChoosesTheFile) {
  WriteFile("Lang/Japanese.txt", "000090 Japanese\n");
  WriteFile("Lang/English.txt", "000090 English\n");
  WriteFile("QZCAD8.ini", "[CONFIG]\r\nLanguage=English.txt\r\n");
  form_.LoadLanguageFile();
  EXPECT_EQ(GetLangText(&form_, 0x90), "English");
}

TEST_F(LanguageFileLoading, LanguageNameLeavingTheLangFolderIsNotRead) {
  WriteFile("secret.txt", "000001 secret\n");
  WriteFile("QZCAD8.ini", "[CONFIG]\r\nLanguage=..\\secret.txt\r\n");
  form_.LoadLanguageFile();
  EXPECT_TRUE(form_.MessageTable.empty());
  ASSERT_EQ(platform::HeadlessResponder().shown.size(), 1u);
  EXPECT_EQ(platform::HeadlessResponder().shown[0].text, "Language Files Not Found...");
}

TEST(GetLangText, FirstEntryWinsAndMissingGivesStars) {
  TMainForm form;
  form.MessageTable = {{0x100, "first"}, {0x100, "second"}, {0x101, ""}};
  EXPECT_EQ(GetLangText(&form, 0x100), "first");
  EXPECT_STREQ(GetLangTextPtr(&form, 0x100), "first");
  EXPECT_EQ(GetLangText(&form, 0x101), "");
  ASSERT_NE(GetLangTextPtr(&form, 0x101), nullptr);
  EXPECT_STREQ(GetLangTextPtr(&form, 0x101), "");
  // The fallback is never used.
  EXPECT_EQ(GetLangText(&form, 0x555, "fallback"), "***");
  EXPECT_STREQ(GetLangTextPtr(&form, 0x555, "fallback"), "***");
  EXPECT_EQ(GetLangText(nullptr, 0x100), "***");
  // The pointer is into the table itself.
  EXPECT_EQ(GetLangTextPtr(&form, 0x100), form.MessageTable[0].Text.c_str());
}

}  // namespace
}  // namespace qz
