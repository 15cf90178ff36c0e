// Checks the language file the build ships in the program folder.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/text_cp932.h"

namespace qz {
namespace {

std::string ReadShippedFile() {
  std::ifstream in(std::string(QZ_PROGRAM_DIR) + "/Lang/Japanese.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// True when every byte sequence of `s` is a valid CP932 character.
bool IsValidCp932(const std::string& s, std::size_t& bad_at) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (platform::IsLeadByte(c)) {
      if (i + 1 >= s.size()) return bad_at = i, false;
      unsigned char t = static_cast<unsigned char>(s[i + 1]);
      if (t < 0x40 || t == 0x7F || t > 0xFC) return bad_at = i, false;
      ++i;
    } else if (c == 0x80 || c == 0xA0 || c >= 0xFD) {
      return bad_at = i, false;
    }
  }
  return true;
}

TEST(ShippedLanguageFile, IsWellFormedCp932WithUniqueIds) {
  std::string bytes = ReadShippedFile();
  ASSERT_FALSE(bytes.empty()) << "build the program folder first: " << QZ_PROGRAM_DIR << "/Lang/Japanese.txt";
  std::size_t bad_at = 0;
  ASSERT_TRUE(IsValidCp932(bytes, bad_at)) << "invalid CP932 at byte " << bad_at;
  EXPECT_EQ(bytes.find('\0'), std::string::npos) << "a NUL would end the file's text early";
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";

  std::map<int, std::string> texts;
  std::vector<std::string> problems;
  std::size_t start = 0;
  int line_no = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.find("//") != std::string::npos) continue;
    bool ok = line.size() >= 7 && line[6] == ' ';
    for (int i = 0; ok && i < 6; ++i) ok = IsHex(line[i]);
    if (!ok) {
      problems.push_back("line " + std::to_string(line_no) + ": " + platform::Cp932ToUtf8(line));
      continue;
    }
    int id = std::stoi(line.substr(0, 6), nullptr, 16);
    if (!texts.emplace(id, line.substr(7)).second)
      problems.push_back("line " + std::to_string(line_no) + ": duplicate id " + line.substr(0, 6));
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;

  // The fixed ids and the main window's texts made it into the joined file.
  struct Expect {
    int id;
    const char* utf8;
  };
  for (Expect e : {Expect{0x10, "QZCAD8"}, Expect{0x90000, "オペレーションエラー"}, Expect{0x100, "点"},
                   Expect{0x10620, "保存|現在のファイルを保存"}, Expect{0x13230, " 点の大きさ "},
                   Expect{0x321900, "ミル終了"}}) {
    auto it = texts.find(e.id);
    ASSERT_NE(it, texts.end()) << std::hex << e.id;
    EXPECT_EQ(it->second, platform::Jp(e.utf8)) << std::hex << e.id;
  }
}

// "孤" (orphan) was written for "弧" (arc) in four button captions; no text
// of this program means an orphan.
TEST(ShippedLanguageFile, ArcCaptionsUseTheArcCharacter) {
  const std::string bytes = ReadShippedFile();
  ASSERT_FALSE(bytes.empty()) << "build the program folder first";
  EXPECT_EQ(bytes.find(platform::Jp("孤")), std::string::npos);
  for (const char* line : {"120500 ３点弧", "120900 弧を円", "120A00 円を弧", "141100 弧長寸法"})
    EXPECT_NE(bytes.find(platform::Jp(line)), std::string::npos) << line;
}

}  // namespace
}  // namespace qz
