#include "cam/nc_words.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(NcWords, NumbersFollowThePostsDecimalSettings) {
  struct Case {
    double Value;
    bool Point;
    int Digits;
    const char* Text;
  } const cases[] = {
      {105, true, 3, "105.0"},       {-5, true, 3, "-5.0"},        {0, true, 3, "0.0"},
      {-0.0001, true, 3, "0.0"},     {12.3456, true, 3, "12.346"}, {12.3456, true, 2, "12.35"},
      {12.3456, true, 4, "12.3456"}, {12.3456, true, 0, "12.346"}, {1.5, true, 4, "1.5"},
      {105, false, 3, "105000"},     {-1.2345, false, 3, "-1235"}, {1.2345, false, 3, "1235"},
      {0.0004, false, 3, "0"},       {-0.0005, false, 3, "-1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNcNumber(c.Value, {c.Point, c.Digits}), c.Text) << c.Value << " " << c.Point << c.Digits;
}

TEST(NcWords, XAndYAreRelativeToTheOriginAndIntegersHaveTwoDigits) {
  NcSettings nc;
  nc.OriginX = 10;
  nc.OriginY = -20;
  nc.Format = {true, 3};
  nc.WorkOffset = 55;
  EXPECT_EQ(NcWordX(15, nc), "X5.0");
  EXPECT_EQ(NcWordY(0, nc), "Y20.0");
  EXPECT_EQ(NcWordZ(-2, nc), "Z-2.0");
  EXPECT_EQ(NcWordInt("H", 3), "H03");
  EXPECT_EQ(NcWordInt("F", 600), "F600");
  EXPECT_EQ(NcMCodes(8, 0), "M08");
  EXPECT_EQ(NcMCodes(0, 0), "");
  EXPECT_EQ(NcMCodes(8, 51), "M08M51");
  EXPECT_EQ(NcRapidCode(false, nc), "G00");
  EXPECT_EQ(NcRapidCode(true, nc), "G55G00");
}

}  // namespace
}  // namespace qz
