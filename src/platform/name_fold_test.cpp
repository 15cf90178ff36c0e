#include "platform/name_fold.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>
#include <string>
#include <vector>

namespace platform {
namespace {

std::string Utf8(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }

bool QtSame(const std::string& a, const std::string& b) {
  return QString::fromUtf8(a.data(), qsizetype(a.size()))
             .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// Every code point folds as Qt's case-blind compare folds it.
TEST(NameFoldTest, EveryCodePointFoldsAsQtDoes) {
  int differ = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (FoldCase(c) != QChar::toCaseFolded(c) && ++differ < 10)
      ADD_FAILURE() << std::hex << "U+" << unsigned(c) << " folds to " << unsigned(FoldCase(c)) << ", Qt "
                    << unsigned(QChar::toCaseFolded(c));
  }
  EXPECT_EQ(differ, 0);
}

// Names as whole strings beside Qt's compare of the same well-formed names.
TEST(NameFoldTest, NamesCompareAsQtComparesThem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ärger.dwg", "äRGER.DWG"},             // Latin-1
      {"ΣΟΦΊΑ", "σοφία"},                    // Greek, with an accent
      {"ΣΟΦΊΑΣ", "σοφίας"},                  // final sigma folds to sigma
      {"Straße", "STRASSE"},                 // no simple fold of sharp s to ss
      {"ẞ", "ß"},                            // capital sharp s
      {"İstanbul", "istanbul"},              // dotted capital I: no simple fold
      {"КИРИЛЛИЦА", "кириллица"},            // Cyrillic
      {"図面Ａ.dwg", "図面ａ.DWG"},          // full-width letters
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, outside the first plane
      {"ǅ", "ǆ"},                            // title case pair
      {"Ω", "ω"},                            // ohm sign folds to omega
      {"K", "k"},                            // kelvin sign
      {"é", "e\xCC\x81"},                    // composed against decomposed: not the same
      {"ab", "abc"},
      {"日本", "日本語"},
  };
  for (const auto& [a, b] : cases) {
    EXPECT_EQ(SameNameIgnoringCase(a, b), QtSame(a, b)) << a << " / " << b;
    EXPECT_EQ(SameNameIgnoringCase(b, a), QtSame(b, a)) << b << " / " << a;
  }
  // Each folded pair through whole strings (beside their own folding).
  for (char32_t c : {U'\u00C0', U'\u0130', U'\u01C5', U'\u0345', U'\u1E9E', U'\u2126', U'\U00010400', U'\U0001E900'})
    EXPECT_EQ(SameNameIgnoringCase("x" + Utf8(c) + "y", "X" + Utf8(QChar::toCaseFolded(c)) + "Y"),
              QtSame("x" + Utf8(c) + "y", "X" + Utf8(QChar::toCaseFolded(c)) + "Y"))
        << std::hex << unsigned(c);
}

// Bytes that are no well-formed UTF-8 match only themselves: two different
// broken names are not the same file (decoded with replacement characters
// they would both read as U+FFFD).
TEST(NameFoldTest, BrokenBytesMatchOnlyThemselves) {
  EXPECT_FALSE(SameNameIgnoringCase("a\xFF", "a\xFE"));
  EXPECT_FALSE(SameNameIgnoringCase("a\xC3", "a\xC4"));            // cut off
  EXPECT_FALSE(SameNameIgnoringCase("\xC0\xAF", "/"));             // over-long
  EXPECT_FALSE(SameNameIgnoringCase("\xED\xA0\x80", "\xED\xA0\x81"));  // surrogates
  EXPECT_FALSE(SameNameIgnoringCase("a\xEF\xBF\xBD", "a\xFF"));    // U+FFFD itself
  EXPECT_TRUE(SameNameIgnoringCase("A\xFF\xC3\x84", "a\xFF\xC3\xA4"));
  EXPECT_FALSE(SameNameIgnoringCase("\xC3", ""));
}

}  // namespace
}  // namespace platform
