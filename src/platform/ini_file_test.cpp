#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "platform/text_cp932.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qz-ini-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    path_ = root_.string() + "\\QZCAD8.ini";
  }
  void TearDown() override { fs::remove_all(root_); }
  void Put(const std::string& bytes) { std::ofstream(root_ / "QZCAD8.ini", std::ios::binary) << bytes; }
  std::string Get() {
    std::ifstream in(root_ / "QZCAD8.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t EntryCount() { return static_cast<size_t>(std::distance(fs::directory_iterator(root_), {})); }
  fs::path root_;
  std::string path_;
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreatedByReading) {
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("CONFIG", "Language", "Japanese.txt"), "Japanese.txt");
  EXPECT_EQ(ini.ReadInteger("CONFIG", "AutoSave", 2), 2);
  EXPECT_TRUE(ini.ReadBool("CONFIG", "BanMultiBoot", true));
  EXPECT_EQ(ini.ReadFloat("DIM", "Size", 3.5), 3.5);
  EXPECT_FALSE(ini.SectionExists("CONFIG"));
  EXPECT_TRUE(ini.ReadSection("CONFIG").empty());
  EXPECT_TRUE(ini.UpdateFile());
  EXPECT_EQ(EntryCount(), 0u);
}

TEST_F(IniFileTest, WritesCrLfFileInTheWindowsManner) {
  TIniFile ini(path_);
  ASSERT_TRUE(ini.WriteString("CONFIG", "Language", "Japanese.txt"));
  ASSERT_TRUE(ini.WriteInteger("CONFIG", "AutoSave", -3));
  ASSERT_TRUE(ini.WriteBool("CONFIG", "BanMultiBoot", true));
  ASSERT_TRUE(ini.WriteFloat("DIM", "Size", 2.5));
  ASSERT_TRUE(ini.WriteString("CONFIG", "Pitch", "10"));  // joins its section, not the end
  EXPECT_EQ(Get(),
            "[CONFIG]\r\nLanguage=Japanese.txt\r\nAutoSave=-3\r\nBanMultiBoot=1\r\nPitch=10\r\n"
            "\r\n[DIM]\r\nSize=2.5\r\n");
  EXPECT_EQ(EntryCount(), 1u) << "no temporary file is left behind";
}

TEST_F(IniFileTest, ReadsIntegersInDecimalAndHex) {
  struct Case {
    const char* text;
    int value;
  };
  const std::vector<Case> cases = {
      {"42", 42},          {"-17", -17},         {"+5", 5},           {" 7 ", 7},
      {"0x1F", 31},        {"0X1f", 31},         {"$FF", 255},        {"$00FF8000", 0x00FF8000},
      {"$FFFFFFFF", -1},   {"0x80000000", INT32_MIN}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"2147483648", 99},  {"0x100000000", 99},  {"12abc", 99},       {"", 99},
      {"$", 99},           {"0x", 99},           {"1.5", 99},         {"abc", 99},
  };
  std::string body = "[S]\r\n";
  for (size_t i = 0; i < cases.size(); ++i) body += "K" + std::to_string(i) + "=" + cases[i].text + "\r\n";
  Put(body);
  TIniFile ini(path_);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(ini.ReadInteger("S", "K" + std::to_string(i), 99), cases[i].value) << cases[i].text;
  EXPECT_TRUE(ini.ReadBool("S", "K0", false));
  EXPECT_FALSE(ini.ReadBool("S", "K0x", false));
}

// LC_NUMERIC set to `name` while the object lives (ok() false when the
// locale is not installed); the previous one comes back after.
class NumericLocale {
 public:
  explicit NumericLocale(const char* name) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = old ? old : "C";
    ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
  }
  ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

// Floats written need all their digits and an exponent, and read back the
// same; NaN is not written.
void ExpectFloatsRoundTrip(TIniFile& ini) {
  const double tricky = 0.1 + 0.2;
  ASSERT_TRUE(ini.WriteFloat("S", "T", tricky));
  ASSERT_TRUE(ini.WriteFloat("S", "Big", -1.25e300));
  EXPECT_EQ(ini.ReadString("S", "T", ""), "0.30000000000000004");
  EXPECT_EQ(ini.ReadFloat("S", "T", 0), tricky);
  EXPECT_EQ(ini.ReadFloat("S", "Big", 0), -1.25e300);
  EXPECT_FALSE(ini.WriteFloat("S", "N", std::nan("")));
}

TEST_F(IniFileTest, FloatsUseADotWhateverTheLocale) {
  Put("[S]\nA=1.5\nB=-2e3\nC=1,5\nD=nan\nE=inf\nF=.25\nG=\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadFloat("S", "A", 0), 1.5);
  EXPECT_EQ(ini.ReadFloat("S", "B", 0), -2000);
  EXPECT_EQ(ini.ReadFloat("S", "C", 9), 9);
  EXPECT_EQ(ini.ReadFloat("S", "D", 9), 9);
  EXPECT_EQ(ini.ReadFloat("S", "E", 9), 9);
  EXPECT_EQ(ini.ReadFloat("S", "F", 9), 0.25);
  EXPECT_EQ(ini.ReadFloat("S", "G", 9), 9);

  ExpectFloatsRoundTrip(ini);
}

// The same under a locale whose decimal separator is a comma.
TEST_F(IniFileTest, FloatsUseADotUnderACommaLocale) {
  const NumericLocale comma("de_DE.UTF-8");
  if (!comma.ok()) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps makes it)";
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  Put("[S]\nA=1.5\nC=1,5\nF=.25\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadFloat("S", "A", 0), 1.5);
  EXPECT_EQ(ini.ReadFloat("S", "C", 9), 9);
  EXPECT_EQ(ini.ReadFloat("S", "F", 9), 0.25);
  ExpectFloatsRoundTrip(ini);
}

TEST_F(IniFileTest, NamesIgnoreCaseAndTextsStayByteForByte) {
  // 0x83 0x41 and 0x83 0x61 are two different double-byte characters whose
  // second bytes are "A" and "a": they must not be taken for one name.
  std::string kana_a = "\x83\x41", kana_b = "\x83\x61";
  std::string text = Jp("表示\\ソフト  ") + "\x81\x5C";  // trail bytes 0x5C kept
  TIniFile ini(path_);
  ASSERT_TRUE(ini.WriteString("Config", "Language", "x"));
  ASSERT_TRUE(ini.WriteString("CONFIG", "LANGUAGE", "English.txt"));
  ASSERT_TRUE(ini.WriteString("TEXT", kana_a, "first"));
  ASSERT_TRUE(ini.WriteString("TEXT", kana_b, "second"));
  ASSERT_TRUE(ini.WriteString("TEXT", "Font", text));
  EXPECT_EQ(ini.ReadString("config", "language", ""), "English.txt");
  EXPECT_EQ(ini.ReadSection("CONFIG"), std::vector<std::string>{"Language"});
  EXPECT_EQ(ini.ReadString("text", kana_a, ""), "first");
  EXPECT_EQ(ini.ReadString("text", kana_b, ""), "second");
  // Blanks around a value are not kept (as in Windows), the bytes inside are.
  EXPECT_EQ(ini.ReadString("TEXT", "Font", ""), Jp("表示\\ソフト  ") + "\x81\x5C");
  EXPECT_NE(Get().find(text), std::string::npos);
}

TEST_F(IniFileTest, KeepsWhatItDoesNotKnow) {
  Put("; settings\n"
      "stray line before sections\n"
      "[CONFIG]\n"
      "Unknown = keep me \n"
      "; a comment inside\n"
      "AutoSave=1\n"
      "\n"
      "[Other]\n"
      "x=1\n");
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadString("CONFIG", "Unknown", ""), "keep me");
  ASSERT_TRUE(ini.WriteInteger("CONFIG", "AutoSave", 3));
  ASSERT_TRUE(ini.WriteInteger("CONFIG", "New", 5));
  EXPECT_EQ(Get(),
            "; settings\r\n"
            "stray line before sections\r\n"
            "[CONFIG]\r\n"
            "Unknown = keep me \r\n"
            "; a comment inside\r\n"
            "AutoSave=3\r\n"
            "New=5\r\n"
            "\r\n"
            "[Other]\r\n"
            "x=1\r\n");
}

TEST_F(IniFileTest, ToleratesLineEndsAndMalformedContent) {
  // sizeof, not a count: the text holds a NUL byte.
  static constexpr char kContent[] =
      "[A]\rk=1\r[B]\r\nk=2\n[C\nk=3\n=nokey\n[D]\nnoequals\nk=\"quoted\"\nq='single'\n"
      "\x00\xFF\xFE garbage\n";
  Put(std::string(kContent, sizeof kContent - 1));
  TIniFile ini(path_);
  EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
  EXPECT_EQ(ini.ReadInteger("B", "k", 0), 2);
  EXPECT_EQ(ini.ReadInteger("C", "k", 0), 3);  // a header without "]" still opens a section
  EXPECT_EQ(ini.ReadString("D", "k", ""), "quoted");
  EXPECT_EQ(ini.ReadString("D", "q", ""), "single");
  EXPECT_EQ(ini.ReadSection("D"), (std::vector<std::string>{"k", "q"}));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(ini.ReadSectionValues("D"), (std::vector<std::string>{"k=quoted", "q=single"}));
  // Writing keeps the odd lines, with CR LF ends.
  ASSERT_TRUE(ini.WriteInteger("A", "k", 9));
  std::string now = Get();
  EXPECT_NE(now.find("noequals\r\n"), std::string::npos);
  EXPECT_NE(now.find(std::string("\x00\xFF\xFE garbage\r\n", 13)), std::string::npos);
  EXPECT_EQ(now.find('\n', 0), now.find("\r\n") + 1) << "every line ends in CR LF";
}

TEST_F(IniFileTest, ErasesSectionsAndDeletesKeys) {
  Put("[FileHistory]\nFile1=a\nFile2=b\n[CONFIG]\nx=1\ny=2\n[filehistory]\nFile3=c\n");
  TIniFile ini(path_);
  ASSERT_TRUE(ini.DeleteKey("config", "X"));
  EXPECT_FALSE(ini.ValueExists("CONFIG", "x"));
  EXPECT_TRUE(ini.ValueExists("CONFIG", "y"));
  ASSERT_TRUE(ini.EraseSection("FILEHISTORY"));
  EXPECT_FALSE(ini.SectionExists("FileHistory"));
  EXPECT_EQ(Get(), "[CONFIG]\r\ny=2\r\n");
  // Erasing what is not there changes nothing and is no failure.
  EXPECT_TRUE(ini.EraseSection("None"));
  EXPECT_TRUE(ini.DeleteKey("CONFIG", "none"));
  EXPECT_EQ(Get(), "[CONFIG]\r\ny=2\r\n");
}

TEST_F(IniFileTest, RefusesTextThatWouldBreakTheFileStructure) {
  Put("[S]\r\nk=1\r\n");
  TIniFile ini(path_);
  EXPECT_FALSE(ini.WriteString("S", "k", "1\r\n[Evil]\r\nx=2"));
  EXPECT_FALSE(ini.WriteString("S", "a=b", "1"));
  EXPECT_FALSE(ini.WriteString("S", "", "1"));
  EXPECT_FALSE(ini.WriteString("S", "[x", "1"));
  EXPECT_FALSE(ini.WriteString("S]x", "k", "1"));
  EXPECT_FALSE(ini.WriteString("S", "k", std::string("a\0b", 3)));
  EXPECT_EQ(Get(), "[S]\r\nk=1\r\n");
  EXPECT_FALSE(ini.SectionExists("Evil"));
}

TEST_F(IniFileTest, SeesChangesMadeThroughAnotherObject) {
  TIniFile a(path_), b(root_.string() + "/qzcad8.INI");  // same file, other spelling
  ASSERT_TRUE(a.WriteInteger("CONFIG", "AutoSave", 1));
  EXPECT_EQ(b.ReadInteger("CONFIG", "AutoSave", 0), 1);
  ASSERT_TRUE(b.WriteInteger("CONFIG", "AutoSave", 2));
  ASSERT_TRUE(b.WriteInteger("CONFIG", "Other", 5));
  EXPECT_EQ(a.ReadInteger("CONFIG", "AutoSave", 0), 2);
  ASSERT_TRUE(a.WriteInteger("CONFIG", "Third", 3));  // merges with b's keys, loses none
  EXPECT_EQ(b.ReadInteger("CONFIG", "Other", 0), 5);
  EXPECT_EQ(b.ReadInteger("CONFIG", "Third", 0), 3);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(IniFileTest, AFailedWriteKeepsTheFileAndUpdateFileRetries) {
  Put("[CONFIG]\r\nAutoSave=1\r\n");
  const std::string before = Get();
  TIniFile ini(path_);
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = ini.WriteInteger("CONFIG", "AutoSave", 3);
  bool updated = ini.UpdateFile();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(updated);
  EXPECT_EQ(Get(), before);
  EXPECT_EQ(EntryCount(), 1u);
  // The change is still held and reaches the file once writing works again.
  EXPECT_EQ(ini.ReadInteger("CONFIG", "AutoSave", 0), 3);
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(Get(), "[CONFIG]\r\nAutoSave=3\r\n");
}

}  // namespace
}  // namespace platform
