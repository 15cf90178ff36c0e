#include "platform/text_cp932.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp932, RoundTripsJapaneseAndAscii) {
  const std::string utf8 = "オペレーションエラー ABC ｱ１";
  std::string sjis = Utf8ToCp932(utf8);
  // "オ" is 0x83 0x49 in CP932; half-width katakana "ｱ" is the single byte 0xB1.
  ASSERT_GE(sjis.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(sjis[0]), 0x83);
  EXPECT_EQ(static_cast<unsigned char>(sjis[1]), 0x49);
  EXPECT_NE(sjis.find('\xB1'), std::string::npos);
  EXPECT_EQ(Cp932ToUtf8(sjis), utf8);
}

TEST(Cp932, LeadBytes) {
  EXPECT_FALSE(IsLeadByte(0x80));
  EXPECT_TRUE(IsLeadByte(0x81));
  EXPECT_TRUE(IsLeadByte(0x9F));
  EXPECT_FALSE(IsLeadByte(0xA0));
  EXPECT_FALSE(IsLeadByte(0xDF));
  EXPECT_TRUE(IsLeadByte(0xE0));
  EXPECT_TRUE(IsLeadByte(0xFC));
  EXPECT_FALSE(IsLeadByte(0xFD));
}

TEST(Cp932, BadInputIsReplacedNotDropped) {
  // A lone lead byte at the end and an unmappable character.
  EXPECT_EQ(Cp932ToUtf8("A\x83"), "A\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");  // emoji has no CP932 form
  EXPECT_EQ(Utf8ToCp932("x\xFFy"), "x?y");
}

TEST(Cp932, StrayLeadByteKeepsTheCharacterAfterIt) {
  // A byte that cannot be a second byte is a character of its own: the blank,
  // the separator and the line end survive the lead byte before them.
  EXPECT_EQ(Cp932ToUtf8("A\x81 B\x81/C\x82\nD"),
            "A\xEF\xBF\xBD B\xEF\xBF\xBD/C\xEF\xBF\xBD\nD");
  // A lead byte and a possible second byte that map to nothing are one
  // character, replaced once.
  EXPECT_EQ(Cp932ToUtf8("a\x85\x40z"), "a\xEF\xBF\xBDz");
}

TEST(Cp932, NecAndIbmExtensionsMap) {
  // CP932 (not plain Shift-JIS): circled digit one and the wave dash forms.
  EXPECT_EQ(Utf8ToCp932("①"), "\x87\x40");
  EXPECT_EQ(Utf8ToCp932("～"), "\x81\x60");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Finds, replacements and cuts match only where a character starts: the
// trail byte of a kanji is never taken for the ASCII or half-width byte
// it equals (午 0x8C 0xDF holds "ﾟ", ポ 0x83 0x7C holds "|", ソ 0x83 0x5C
// holds "\", ァ 0x83 0x40 holds "@").
TEST(Cp932, SearchesWalkCharacterByCharacter) {
  struct Case {
    const char* text;
    const char* pattern;
    std::size_t first, last;
    const char* before;
    const char* replaced;  // every pattern replaced by "#"
  };
  constexpr std::size_t npos = std::string::npos;
  const Case cases[] = {
      {"午後", "ﾟ", npos, npos, "午後", "午後"},
      {"午ﾟ", "ﾟ", 2, 2, "午", "午#"},
      {"ﾟ近ﾟ", "ﾟ", 0, 3, "", "#近#"},
      {"ポケット|pocket", "|", 8, 8, "ポケット", "ポケット#pocket"},
      {"ソ\\U+", "\\U+", 2, 2, "ソ", "ソ#"},
      {"ァ0@1", "@", 3, 3, "ァ0", "ァ0#1"},
      {"ab", "", npos, npos, "ab", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = Jp(c.text), pattern = Jp(c.pattern);
    EXPECT_EQ(Cp932Find(text, pattern), c.first);
    EXPECT_EQ(Cp932RFind(text, pattern), c.last);
    EXPECT_EQ(Cp932ToUtf8(Cp932Before(text, pattern)), c.before);
    std::string r = text;
    Cp932ReplaceAll(r, pattern, "#");
    EXPECT_EQ(Cp932ToUtf8(r), c.replaced);
  }
  // From a given byte: the next match at or after it.
  EXPECT_EQ(Cp932Find(Jp("ﾟ近ﾟ"), Jp("ﾟ"), 1), 3u);
  // A stray lead byte at the end is a character of its own.
  EXPECT_EQ(Cp932Find("a\x81", "\x81"), 1u);
}

}  // namespace
}  // namespace platform
