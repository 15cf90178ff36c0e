#include "cadlib/base/ci_names.h"

#include <gtest/gtest.h>

#include "platform/text_cp932.h"

namespace cadlib {
namespace {

TEST(CiNames, NameRulesRejectTheThirteenCharactersAndOverlongNames) {
  struct Case { std::string name; bool ok; } cases[] = {
      {"", false}, {std::string(255, 'a'), true}, {std::string(256, 'a'), false},
      {"A;B", false}, {"A`B", false}, {"A|B", false}, {"A B-1", true},
      {platform::Jp("表"), true},  // second byte 0x5C is no backslash
  };
  for (const auto& c : cases) EXPECT_EQ(IsNameCorrect(c.name), c.ok) << c.name;
  for (char bad : std::string("\"*,/:;<=>?\\`|"))
    EXPECT_FALSE(IsNameCorrect(std::string("x") + bad)) << bad;
  EXPECT_EQ(GetNameCorrect("A/B:C"), "A_B_C");
  EXPECT_EQ(GetNameCorrect(std::string(300, 'x')).size(), 255u);
  std::string jp = std::string(254, 'x') + platform::Jp("表");
  EXPECT_EQ(GetNameCorrect(jp), std::string(254, 'x'));  // never half a character
  EXPECT_TRUE(IsXRefInName("XREF|Layer"));
  EXPECT_FALSE(IsXRefInName(platform::Jp("ポ")));  // 0x83 0x7C: no bar
}

TEST(CiNames, SmallTextHelpers) {
  EXPECT_TRUE(CharInSet('a', MakeCharSet("abc")));
  EXPECT_FALSE(CharInSet(char16_t(0x161), MakeCharSet("a")));  // above 255
  EXPECT_TRUE(IsDigit(u'7'));
  EXPECT_FALSE(IsDigit('x'));
  EXPECT_EQ(AddLastSlash("C:\\A", "\\"), "C:\\A\\");
  EXPECT_EQ(AddLastSlash("C:\\A\\", "\\"), "C:\\A\\");
  EXPECT_EQ(AddLastSlash("", "\\"), "");
  EXPECT_EQ(AddLastSlash("x", ""), "x");
  EXPECT_EQ(AddLastSlash(platform::Jp("表"), "\\"), platform::Jp("表") + "\\");
  EXPECT_EQ(ClearBrackets("( abc )"), "abc");
  EXPECT_EQ(ClearBrackets("("), "(");
  EXPECT_EQ(ClearBrackets("(abc"), "(abc");
  std::string s = "AbcABC";
  ReplaceAnsi(s, "abc", "x");
  EXPECT_EQ(s, "xx");
  s = "aa";
  ReplaceAnsi(s, "a", "aa");  // the inserted text is not searched again
  EXPECT_EQ(s, "aaaa");
  ReplaceChar(s, 'a', 'b');
  EXPECT_EQ(s, "bbbb");
  EXPECT_EQ(GetFileNameByParam("\\/", "C:\\dir/file.dwg"), "file.dwg");
  EXPECT_EQ(GetFileExtByParam("\\/", "C:\\dir/file.dwg"), ".dwg");
  EXPECT_EQ(GetFileExtByParam("\\/", "C:\\dir.x\\file"), "");
}

TEST(CiNames, StrPosLenFindsBytePatterns) {
  const uint8_t buf[] = {1, 2, 3, 2, 3};
  const uint8_t pat[] = {2, 3};
  std::size_t off = 99;
  EXPECT_EQ(StrPosLen(buf, pat, 5, off, 2), buf + 1);
  EXPECT_EQ(off, 1u);
  const uint8_t tail[] = {3, 9};
  EXPECT_EQ(StrPosLen(buf, tail, 5, off, 2), nullptr);  // would run past the end
  const uint8_t longer[] = {1, 2, 3, 2, 3, 4};
  EXPECT_EQ(StrPosLen(buf, longer, 5, off, 6), nullptr);
}

TEST(CiNames, NumbersReadAndWrite) {
  EXPECT_EQ(StringHexToIntDef("1F", 7), 31);
  EXPECT_EQ(StringHexToIntDef("XYZ", -7), -7);
  EXPECT_EQ(StringHexToIntDef("", 5), 5);
  EXPECT_EQ(StringHexToIntDef("FFFFFFFFFFFFFFFF", 0), -1);
  EXPECT_EQ(StringHexToIntDef("10000000000000000", 3), 3);  // beyond 64 bits
  EXPECT_EQ(ConvToFloatDef("12.5abc", -1), 12.5L);
  EXPECT_EQ(ConvToFloatDef("abc", -1), -1.0L);
  EXPECT_EQ(ConvToFloatDef("3.25", -1), 3.25L);
  EXPECT_EQ(ConvToFloatDef("", -1), -1.0L);
  EXPECT_EQ(StrToDoubleEx("1,5", false), 1.5);
  char old = SetDecimalSeparator('.');
  EXPECT_EQ(StrToDoubleEx("2.5", true), 2.5);
  EXPECT_EQ(ciFloatToStr(0.1), "0.1");
  EXPECT_EQ(ciStrToFloat("7.75"), 7.75);
  EXPECT_EQ(ciStrToFloat("x"), 0);
  SetDecimalSeparator(old);
  EXPECT_EQ(BoolToBit(true), 1);
}

TEST(CiNames, TableCellReferences) {
  struct Case { int n; const char* letters; } cases[] = {
      {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {702, "ZZ"}, {703, "AAA"}, {0, ""}, {-4, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TableIndexToStringCol(c.n), c.letters) << c.n;
    std::string rest;
    if (c.n > 0) {
      EXPECT_EQ(TableCellStringToCol(c.letters, rest), c.n) << c.letters;
    }
  }
  std::string rest;
  EXPECT_EQ(TableCellStringToCol("AB12", rest), 28);
  EXPECT_EQ(rest, "12");
  EXPECT_EQ(TableCellStringToCol("12", rest), 1);
  EXPECT_EQ(rest, "12");
  int col = 0, row = 0;
  EXPECT_EQ(ParseTableCellString("AB12", col, row), 0x20000u);
  EXPECT_EQ(col, 28);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(ParseTableCellString("C1x", col, row), 0x10002u);  // bad third character of "1x"
  EXPECT_EQ(col, 3);
  EXPECT_EQ(ParseTableCellString("AB", col, row) & 0xFFFF, 1u);  // no row at all
}

TEST(CiNames, ByteHexTable) {
  const auto& t = ByteBinToHex();
  ASSERT_EQ(t.size(), 256u);
  EXPECT_EQ(t[0], "00");
  EXPECT_EQ(t[0xA7], "A7");
  EXPECT_EQ(t[255], "FF");
  InitByteBinToHex();
  EXPECT_EQ(ByteBinToHex().size(), 256u);
}

}  // namespace
}  // namespace cadlib
