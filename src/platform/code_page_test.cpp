#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CodePage, RoundTripsJapaneseThroughCp932) {
  std::string bytes;
  ASSERT_TRUE(Utf16ToCodePage(u"A\u65E5", 932, bytes, true));
  EXPECT_EQ(bytes, "A\x93\xFA");
  std::u16string back;
  ASSERT_TRUE(CodePageToUtf16(bytes, 932, back, true));
  EXPECT_EQ(back, u"A\u65E5");
}

TEST(CodePage, MissingCharactersFailStrictlyOrBecomeQuestionMarks) {
  std::string bytes = "x";
  EXPECT_FALSE(Utf16ToCodePage(u"a\u65E5b", 1252, bytes, true));
  EXPECT_TRUE(bytes.empty());
  ASSERT_TRUE(Utf16ToCodePage(u"a\u65E5b\U0001F600c", 1252, bytes, false));
  EXPECT_EQ(bytes, "a?b?c");  // a surrogate pair is one character
}

TEST(CodePage, InvalidBytesFailStrictlyOrBecomeReplacementCharacters) {
  std::u16string text;
  EXPECT_FALSE(CodePageToUtf16("a\x81", 932, text, true));  // lead byte without its trail
  ASSERT_TRUE(CodePageToUtf16("a\x81", 932, text, false));
  EXPECT_EQ(text, u"a\uFFFD");
}

TEST(CodePage, UnknownPagesFail) {
  std::string bytes;
  std::u16string text;
  EXPECT_FALSE(Utf16ToCodePage(u"a", 0, bytes, false));
  EXPECT_FALSE(CodePageToUtf16("a", 99999, text, false));
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace platform
