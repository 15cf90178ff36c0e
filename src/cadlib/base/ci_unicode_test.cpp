#include "cadlib/base/ci_unicode.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace cadlib {
namespace {

// The character iconv gives for one byte of the page, 0 when iconv calls
// the byte invalid.
char16_t IconvByte(int codePage, unsigned char byte) {
  iconv_t cd = iconv_open("UTF-16LE", ("CP" + std::to_string(codePage)).c_str());
  if (cd == iconv_t(-1)) return 0xFFFF;
  char in[1] = {char(byte)};
  unsigned char out[8] = {};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 1, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  // Pages with combining marks (1255, 1258) hold a letter back until the
  // next character: flush it.
  if (r != size_t(-1)) r = iconv(cd, nullptr, nullptr, &op, &ol);
  iconv_close(cd);
  if (r == size_t(-1) || sizeof out - ol != 2) return 0;
  return char16_t(out[0] | out[1] << 8);
}

TEST(CodePages, SingleByteTablesAgreeWithIconv) {
  for (int cp : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257}) {
    ASSERT_TRUE(HasSingleByteTable(cp));
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[std::size_t(b)] = char(b);
    std::u16string ours = StrToUnicode(cp, all);
    ASSERT_EQ(ours.size(), 256u) << cp;
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(int(ours[std::size_t(b)]), int(IconvByte(cp, static_cast<unsigned char>(b))))
          << "page " << cp << " byte " << b;
  }
}

TEST(CodePages, StrToUnicodeKnowsOnlyTheNinePages) {
  EXPECT_EQ(StrToUnicode(1252, "\x41\x80\x81"), std::u16string(u"A\u20AC") + u'\0');
  EXPECT_EQ(StrToUnicode(932, "abc"), u"");
  EXPECT_EQ(StrToUnicode(1258, "abc"), u"");
}

TEST(CodePages, TableLookups) {
  const TCodePageIdTable& t = CodePageIdTable();
  struct Case { const char* name; int cp; } cases[] = {
      {"US-ASCII", 1252}, {"us-ascii", 1252}, {"ascii", 1252}, {"iso-8859-1", 1252},
      {"iso-8859-8", 1255}, {"iso-8859-9", 1254}, {"latin2", 28592}, {"LATIN2", 28592},
      {"iso-8869-4", 28594}, {"iso-8859-4", -1}, {"shift_jis", 932}, {"X-SJIS", 932},
      {"koi8-r", 20866}, {"no-such-page", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(t.GetCodePage(c.name), c.cp) << c.name;
  EXPECT_TRUE(t.IsExists("CSSHIFTJIS"));
  EXPECT_FALSE(t.IsExists("iso-8859-4"));
  EXPECT_EQ(t.GetName(28591), "");
  EXPECT_EQ(t.GetName(1252), "Windows-1252");
  EXPECT_EQ(t.GetName(20127), "");
  EXPECT_EQ(t.GetName(4242), "");
}

TEST(CodePages, AddIdFirstRegistrationWins) {
  TCodePageIdTable t;
  t.AddId(1, "ascii", {"brand-new"});  // name taken: not even the alias is added
  EXPECT_FALSE(t.IsExists("brand-new"));
  t.AddId(2, "fresh", {"latin1", "fresh-alias"});
  EXPECT_EQ(t.GetCodePage("fresh"), 2);
  EXPECT_EQ(t.GetCodePage("latin1"), 1252);
  EXPECT_EQ(t.GetCodePage("FRESH-ALIAS"), 2);
  t.AddId(3, "", {"empty-name-alias"});
  EXPECT_FALSE(t.IsExists("empty-name-alias"));
}

TEST(CodePages, DwgNamesBothWays) {
  struct Case { int cp; const char* name; } names[] = {
      {437, "DOS437"}, {869, "DOS869"}, {874, "ANSI_874"}, {932, "ANSI_932"},
      {1252, "ANSI_1252"}, {1259, "ANSI_1259"}, {936, "GB2312"}, {949, "KSC5601"},
      {950, "BIG5"}, {1200, "UTF-16"}, {1361, "JOHAB"}, {10000, "MAC-ROMAN"},
      {20127, "ASCII"}, {65001, "UTF-8"}, {720, "dos720"}, {28592, "iso8859-2"},
      {50225, "ISO2022-KR"}, {20866, "koi8-r"}, {12345, ""}};
  for (const Case& c : names) EXPECT_EQ(GetDWGCPNameByCodePage(c.cp), c.name) << c.cp;

  struct Back { const char* name; int cp; } back[] = {
      {"ANSI_1252", 1252}, {"ansi_1252", 1252}, {"ANSI-936", 936}, {"DOS437", 437},
      {"dos_866", 866}, {"ISO8859", 0}, {"ISO8859-1", 28591}, {"iso-8859-15", 28605},
      {"ISO2022", 0}, {"JOHAB", 1361}, {"gb2312", 936}, {"KSC5601", 949}, {"Big5", 950},
      {"ASCII", 20127}, {"UTF-16", 1200}, {"MAC-ROMAN", 10000}, {"UTF-8", 0}, {"", 0},
      {"ANSI_", 0}};
  for (const Back& b : back) EXPECT_EQ(GetDWGCodePageByName(b.name), b.cp) << b.name;
}

}  // namespace
}  // namespace cadlib
