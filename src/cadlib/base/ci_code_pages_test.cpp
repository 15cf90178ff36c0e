#include "cadlib/base/ci_code_pages.h"

#include <gtest/gtest.h>

namespace cadlib {
namespace {

TEST(CiCodePages, EscapesKeepAsciiOnlyWhenAsked) {
  EXPECT_EQ(ciUnicodeToDXFUnicode(u"A\u00E9", true), u"A\\U+00E9");
  EXPECT_EQ(ciUnicodeToDXFUnicode(u"A\u00E9", false), u"\\U+0041\\U+00E9");
  EXPECT_EQ(ConvertToDXFUnicode(u"\u65E5x"), u"\\U+65E5x");
}

TEST(CiCodePages, ParseUnicodeDecodesEscapes) {
  struct Case { const char* name; std::u16string in; TParseUnicodeModes modes; std::u16string out; } cases[] = {
      {"U escape", u"X\\U+0041Y", puU, u"XAY"},
      {"lower-case hex", u"\\U+65e5", puU, u"\u65E5"},
      {"invalid pair counts 0", u"\\U+ZZ41", puU, u"A"},
      {"cut short at the end", u"ab\\U+41", puU, u"ab"},
      {"U ignored without puU", u"\\U+0041", puM, u"\\U+0041"},
      {"M escape in 932", u"\\M+193FA!", puM, u"\u65E5!"},
      {"M escape cut short", u"x\\M+193F", puM, u"x"},
      {"M escape that converts to nothing", u"a\\M+1FFFFb", puM, u"ab"},
      {"both", u"\\U+0041\\M+182A0", puU | puM, u"A\u3042"},
      // A backslash put in by one escape starts the next: the text is read
      // again from the start, not in one pass.
      {"escape made by an escape", u"\\U+005CU+0041", puU, u"A"},
      {"two made in a row", u"x\\U+005C\\U+0055+0042y", puU, u"xBy"},
      {"U escape making an M marker", u"\\U+005CM+193FA", puU | puM, u"\u65E5"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseUnicode(c.in, c.modes), c.out) << c.name;
}

TEST(CiCodePages, MultibyteSymbolsByKind) {
  EXPECT_EQ(GetMultibyteSymbol(0x93, 0xFA, 1), u'\u65E5');  // 日 in 932
  EXPECT_EQ(GetMultibyteSymbol(0xA4, 0x40, 2), u'\u4E00');  // 一 in 950
  EXPECT_EQ(GetMultibyteSymbol(0xB0, 0xA1, 3), u'\uAC00');  // 가 in 949
  EXPECT_EQ(GetMultibyteSymbol(0xD2, 0xBB, 5), u'\u4E00');  // 一 in 936
  EXPECT_EQ(GetMultibyteSymbol(0x93, 0xFA, 9), u'\u65E5');  // system page
  EXPECT_EQ(GetMultibyteSymbol(0xFF, 0xFF, 1), 0);
}

TEST(CiCodePages, ConversionsBetweenPages) {
  EXPECT_EQ(ConvertToAnsiString(u"A\u65E5", 932), "A\x93\xFA");
  EXPECT_EQ(ConvertToAnsiString(u"A\u65E5", 0), "A\x93\xFA");  // system page
  EXPECT_EQ(ConvertToAnsiString(u"A\u65E5", 1252), "A?");
  EXPECT_EQ(ConvertToWideString("A\x93\xFA", 932), u"A\u65E5");
  EXPECT_EQ(ConvertToWideString("A\xE9", 1252), u"A\u00E9");
  EXPECT_EQ(ConvertToWideString("A", 12345), u"");
  EXPECT_EQ(StringToACADPresentation(u"a\u00E9\u65E5", 1252), "a\xE9\\U+65E5");
}

TEST(CiCodePages, RawStringEscapesOnlyTheRunsThePageLacks) {
  EXPECT_EQ(ConvertToRawString(u"ab\u65E5\u672Ccd\u00E9", 1252), "ab\\U+65E5\\U+672Ccd\xE9");
  EXPECT_EQ(ConvertToRawString(u"plain", 1252), "plain");
  EXPECT_EQ(ciRawStringToDXFUnicode("A\x93\xFA", 932, 0, 1252), "A\\U+65E5");
  EXPECT_EQ(ciRawStringToDXFUnicode("A\x93\xFA", 932, 1, 1252), "A?");
  EXPECT_EQ(ciRawStringToDXFUnicode("A\x93\xFA", 932, 2, 1252), "A\\U+65E5");
  EXPECT_EQ(ciRawStringToDXFUnicode("A\xE9", 1252, 2, 932), "A\\U+00E9");
  EXPECT_EQ(ciRawStringToDXFUnicode("", 932, 0, 1252), "");
  EXPECT_EQ(ciRawStringToDXFUnicode("keep", 12345, 0, 1252), "keep");  // does not decode
}

TEST(CiCodePages, LocalesMapToTheirAnsiPages) {
  struct Case { uint32_t lcid; int page; } cases[] = {
      {0x0411, 932}, {0x0409, 1252}, {0x0419, 1251}, {0x0804, 936}, {0x0404, 950},
      {0x0412, 949}, {0x0405, 1250}, {0x041F, 1254}, {0x0000, 932},
  };
  for (const auto& c : cases) EXPECT_EQ(LCIDToCodePage(c.lcid), c.page) << std::hex << c.lcid;
}

}  // namespace
}  // namespace cadlib
