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
