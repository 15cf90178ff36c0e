// The strict group reader of text DXF: groups with their lines, the line of
// each fault, and number values read as the C library reads them.
#include "cadlib/dxf/ci_dxf_pairs.h"

#include <gtest/gtest.h>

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
