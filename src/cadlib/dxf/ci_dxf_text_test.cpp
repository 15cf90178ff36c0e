// Texts of drawing files in the program's page: the bytes each case gives
// are page 932's and UTF-8's own, written out by hand.
#include "cadlib/dxf/ci_dxf_text.h"

#include <gtest/gtest.h>

#include <string>

namespace cadlib {
namespace {

struct TextCase {
  const char* name;
  std::string text;
  int codePage;
  std::string want;  // page 932
};

TEST(DxfText, TextsOfEveryPageAndTheirEscapesInPage932) {
  const TextCase cases[] = {
      {"ascii_as_it_is", "Line 1", 0, "Line 1"},
      // 取付 (U+53D6 U+4ED8) as escapes, in any page.
      {"escapes_in_932", "\\U+53d6\\U+4ED8 10", 0, "\x8E\xE6\x95\x74 10"},
      {"escapes_in_1252", "\\U+53D6\\U+4ED8", 1252, "\x8E\xE6\x95\x74"},
      {"escapes_in_utf8", "\\U+53D6\\U+4ED8", 65001, "\x8E\xE6\x95\x74"},
      // The diameter sign, which page 932 lacks, as phi.
      {"diameter_sign", "\\U+2205 10", 0, "\x83\xD3 10"},
      // A double-byte character of page 932 as "\M+" (1 = page 932).
      {"m_escape", "\\M+18EE6", 0, "\x8E\xE6"},
      // ソ ends in the byte of a backslash: no escape starts there.
      {"trail_backslash", "\x83\x5CU+0041", 0, "\x83\x5CU+0041"},
      {"trail_backslash_then_escape", "\x83\x5C\\U+0041", 0, "\x83\x5C" "A"},
      // 取付 in UTF-8 (2007 and later) and é of page 1252.
      {"utf8", "\xE5\x8F\x96\xE4\xBB\x98", 65001, "\x8E\xE6\x95\x74"},
      {"page_1252", "caf\xE9", 1252, "caf?"},
      // Bytes that are no UTF-8 stay as they are.
      {"not_utf8", "\x8E\xE6", 65001, "\x8E\xE6"},
      // Page 932 text stays byte for byte, a CP932 "本" (0x96 0x7B) too.
      {"own_page", "\x96\x7B\x91\xCC", 932, "\x96\x7B\x91\xCC"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DxfTextToPage(c.text, c.codePage), c.want);
  }
}

TEST(DxfText, TextsInUtf8KeepTheirEscapes) {
  EXPECT_EQ(DxfTextToUtf8("\x8E\xE6\\P\\U+2205", 0), "\xE5\x8F\x96\\P\\U+2205");
  EXPECT_EQ(DxfTextToUtf8("\xE5\x8F\x96", 65001), "\xE5\x8F\x96");
  EXPECT_EQ(DxfTextToUtf8("caf\xE9", 1252), "caf\xC3\xA9");
  EXPECT_EQ(DxfTextToUtf8("\x81", 932), "\x81") << "a lead byte without its trail stays";
}

}  // namespace
}  // namespace cadlib
