// The strict group reader of text DXF: groups with their lines, the line of
// each fault, and number values read as the C library reads them.
#include "cadlib/dxf/ci_dxf_pairs.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace cadlib {
namespace {

struct ReadGroup {
  int code;
  std::string value;
  long line;
  bool operator==(const ReadGroup& o) const { return code == o.code && value == o.value && line == o.line; }
};

std::vector<ReadGroup> ReadGroups(std::string_view bytes) {
  TdxfPairReader in(bytes);
  std::vector<ReadGroup> out;
  TdxfPair p;
  while (in.Next(p)) out.push_back({p.code, std::string(p.value), p.valueLine});
  return out;
}

TEST(DxfPairs, GroupsComeWithTheirValueLinesWhateverTheLineEnds) {
  // CRLF and LF mixed, codes padded with spaces and tabs, a value keeping
  // its own spaces, an empty value, a signed code.
  const std::string bytes = "  0\r\nSECTION\r\n\t2 \nENTITIES\n1\n  two words \n1\n\n-3\r\nx\r\n";
  const std::vector<ReadGroup> want = {
      {0, "SECTION", 2}, {2, "ENTITIES", 4}, {1, "  two words ", 6}, {1, "", 8}, {-3, "x", 10}};
  EXPECT_EQ(ReadGroups(bytes), want);

  // Peek leaves the group for Next; the line count follows what was read.
  TdxfPairReader in("0\nLINE\n8\nA\n");
  TdxfPair* peeked = nullptr;
  ASSERT_TRUE(in.Peek(peeked));
  EXPECT_EQ(peeked->value, "LINE");
  TdxfPair p;
  ASSERT_TRUE(in.Next(p));
  EXPECT_EQ(p.value, "LINE");
  ASSERT_TRUE(in.Next(p));
  EXPECT_EQ(p.code, 8);
  EXPECT_EQ(in.Lines(), 4);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_FALSE(in.Next(p));
}

TEST(DxfPairs, LinesOfEveryLengthEndWhereTheirLineEndIs) {
  // Values of 0 to 24 characters put the line ends at every place of an
  // eight-byte word, with and without CR, and the data's last line with and
  // without its line end (the final bytes are fewer than a word).
  for (const char* eol : {"\n", "\r\n"}) {
    for (bool lastEnded : {true, false}) {
      std::string bytes;
      std::vector<ReadGroup> want;
      long line = 0;
      for (int n = 0; n <= 24; ++n) {
        const std::string value(static_cast<std::size_t>(n), static_cast<char>('a' + n % 26));
        bytes += std::to_string(n) + eol + value;
        if (n < 24 || lastEnded) bytes += eol;
        line += 2;
        want.push_back({n, value, line});
      }
      SCOPED_TRACE(std::string(eol == std::string("\n") ? "LF" : "CRLF") + (lastEnded ? ", ended" : ", cut"));
      EXPECT_EQ(ReadGroups(bytes), want);
    }
  }
}

TEST(DxfPairs, PlainDecimalsReadAsTheStandardLibraryReadsThem) {
  // Decimals of 1 to 18 digits with the point anywhere (or none), signed or
  // not, beside std::from_chars, which reads the correctly rounded value:
  // the short ones take a fast way, the long ones the full reading, and
  // both must give the same bits (the sign of a zero too).
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 18), coin(0, 1);
  for (int i = 0; i < 200000; ++i) {
    const int n = length(random);
    std::string text = coin(random) ? "-" : "";
    const int point = std::uniform_int_distribution<int>(-1, n)(random);  // -1: none
    for (int k = 0; k < n; ++k) {
      if (k == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (point == n) text += '.';
    double want = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), want);
    ASSERT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
    const double got = DxfNumber(TdxfPair{10, text, 1});
    ASSERT_EQ(std::signbit(got), std::signbit(want)) << text;
    ASSERT_EQ(got, want) << text;
  }
  // Values at the fast way's edges: 15 and 16 digits, 2^53 and past it,
  // a point alone or doubled, a minus inside.
  struct Case {
    const char* value;
    double want;
  } const edges[] = {
      {"999999999999999", 999999999999999.0},  {"9007199254740993", 9007199254740992.0},
      {"0.000000000000001", 1e-15},            {"-.5", -0.5},
      {"5.", 5.0},                             {"0.1000000000000000055511151231257827", 0.1},
      {"-0.0", -0.0},                          {"12345678.9012345", 12345678.9012345},
  };
  for (const Case& c : edges) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DxfNumber(TdxfPair{10, c.value, 1}), c.want);
  }
  for (const char* b : {".", "-", "1..2", "1.2.3", "1-2", "-.", "- 1"}) {
    SCOPED_TRACE(b);
    EXPECT_THROW(DxfNumber(TdxfPair{10, b, 1}), TdxfSyntaxError);
  }
}

TEST(DxfPairs, DataCutAfterACodeGivesAnEmptyValuePastTheEnd) {
  // Three lines: the value of the second group would be line 4.
  const std::vector<ReadGroup> want = {{0, "LINE", 2}, {10, "", 4}};
  EXPECT_EQ(ReadGroups("0\nLINE\n10"), want);
  EXPECT_EQ(ReadGroups("0\nLINE\n10\n"), want);
  // Its number value is a fault on that line.
  TdxfPairReader in("0\nLINE\n10\n");
  TdxfPair p;
  in.Next(p);
  in.Next(p);
  try {
    DxfNumber(p);
    ADD_FAILURE() << "an empty value read as a number";
  } catch (const TdxfSyntaxError& e) {
    EXPECT_EQ(e.line, 4);
  }
}

TEST(DxfPairs, CodeLinesThatAreNoIntegerFailOnTheirLine) {
  struct Case {
    const char* name;
    const char* bytes;
    long line;
  } const cases[] = {
      {"letters", "0\nLINE\nabc\nx\n", 3},
      {"two numbers", "0\nLINE\n 1 0\nx\n", 3},
      {"empty code line", "0\nLINE\n\nx\n", 3},
      {"sign alone", "0\nLINE\n-\nx\n", 3},
      {"longer than 9 characters", "0\nLINE\n1234567890\nx\n", 3},
      {"decimal point", "0\nLINE\n8.0\nx\n", 3},
      {"first line", "SECTION\n0\n", 1},
      {"after CRLF lines", "0\r\nLINE\r\n0\r\nLINE\r\n1x\r\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadGroups(c.bytes);
      ADD_FAILURE() << "read without a fault";
    } catch (const TdxfSyntaxError& e) {
      EXPECT_EQ(e.line, c.line);
    }
  }
  // Nine digits still make a code.
  EXPECT_EQ(ReadGroups("000000010\nx\n").at(0).code, 10);
}

TEST(DxfPairs, NumberValuesAreFiniteDecimalsWithAPoint) {
  struct Good {
    const char* value;
    double want;
  } const good[] = {
      {"1.5", 1.5},
      {" \t-2.5e3 \t", -2500.0},
      {"+1", 1.0},
      {"+.5", 0.5},
      {"0.1", 0.1},  // correctly rounded, as strtod reads it
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"-0", -0.0},
      {"0e-999", 0.0},
      {"1E2", 100.0},
  };
  for (const Good& g : good) {
    SCOPED_TRACE(g.value);
    EXPECT_EQ(DxfNumber(TdxfPair{10, g.value, 7}), g.want);
  }
  const std::string bad[] = {"",     "   ",  "1,5", "1.5abc", "0x10",   "nan", "inf",  "1e400", "-1e400",
                             "1e",   "--1",  "e5",  "1.2.3e", "1e-400", "1 2", "\xEF\xBC\x91",  // a full-width 1
                             std::string(65, '1')};
  for (const std::string& b : bad) {
    SCOPED_TRACE(b);
    try {
      DxfNumber(TdxfPair{10, b, 7});
      ADD_FAILURE() << "read as a number";
    } catch (const TdxfSyntaxError& e) {
      EXPECT_EQ(e.line, 7);
    }
  }
}

TEST(DxfPairs, IntegerValuesKeepTo32Bits) {
  EXPECT_EQ(DxfInt(TdxfPair{62, "3.7", 2}), 3);
  EXPECT_EQ(DxfInt(TdxfPair{62, "-2147483648", 2}), -2147483647 - 1);
  EXPECT_EQ(DxfInt(TdxfPair{62, " 2147483647 ", 2}), 2147483647);
  for (const char* b : {"2147483648", "-2147483649", "9e12", "x"}) {
    SCOPED_TRACE(b);
    try {
      DxfInt(TdxfPair{62, b, 9});
      ADD_FAILURE() << "read as an integer";
    } catch (const TdxfSyntaxError& e) {
      EXPECT_EQ(e.line, 9);
    }
  }
}

}  // namespace
}  // namespace cadlib
