// The fit table against the values of ISO 286 and the texts the dialog must
// write, and the fit and clear buttons' work on the three boxes.
#include "commands/dimension/fit_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace qz {
namespace {

const FitLimits& Entry(const char* cls, int range) {
  const int i = FitClassIndex(cls);
  EXPECT_GE(i, 0) << cls;
  return kFitTable[i < 0 ? 0 : i][range];
}

// Micrometres of a deviation text ("-0", "+0.0045", "-0.000").
double Micrometres(const char* text) { return std::strtod(text, nullptr) * 1000.0; }

TEST(FitTable, TellingRowsAreWrittenExactly) {
  struct Row {
    const char* Cls;
    const char* Texts[13][2];
  };
  const Row rows[] = {
      {"H7", {{"+0.01", "-0"}, {"+0.012", "-0"}, {"+0.015", "-0"}, {"+0.018", "-0"}, {"+0.021", "-0"},
              {"+0.025", "-0"}, {"+0.03", "-0"}, {"+0.035", "-0"}, {"+0.04", "-0"}, {"+0.046", "-0"},
              {"+0.052", "-0"}, {"+0.057", "-0"}, {"+0.063", "-0"}}},
      {"h6", {{"+0", "-0.006"}, {"+0", "-0.008"}, {"+0", "-0.009"}, {"+0", "-0.011"}, {"+0", "-0.013"},
              {"+0", "-0.016"}, {"+0", "-0.019"}, {"+0", "-0.022"}, {"+0", "-0.025"}, {"+0", "-0.029"},
              {"+0", "-0.032"}, {"+0", "-0.036"}, {"+0", "-0.040"}}},
      {"Js6", {{"+0.003", "-0.003"}, {"+0.004", "-0.004"}, {"+0.0045", "-0.0045"}, {"+0.0055", "-0.0055"},
               {"+0.0065", "-0.0065"}, {"+0.008", "-0.008"}, {"+0.0095", "-0.0095"}, {"+0.011", "-0.011"},
               {"+0.0125", "-0.0125"}, {"+0.0145", "-0.0145"}, {"+0.016", "-0.016"}, {"+0.018", "-0.018"},
               {"+0.02", "-0.02"}}},
      {"Js7", {{"+0.005", "-0.005"}, {"+0.006", "-0.006"}, {"+0.007", "-0.007"}, {"+0.009", "-0.009"},
               {"+0.01", "-0.01"}, {"+0.012", "-0.012"}, {"+0.015", "-0.015"}, {"+0.017", "-0.017"},
               {"+0.02", "-0.02"}, {"+0.023", "-0.023"}, {"+0.026", "-0.026"}, {"+0.028", "-0.028"},
               {"+0.031", "-0.031"}}},
      {"M7", {{"-0.002", "-0.012"}, {"-0.000", "-0.012"}, {"-0.000", "-0.015"}, {"-0.000", "-0.018"},
              {"-0.000", "-0.021"}, {"-0.000", "-0.025"}, {"-0.000", "-0.030"}, {"-0.000", "-0.035"},
              {"-0.000", "-0.040"}, {"-0.000", "-0.046"}, {"-0.000", "-0.052"}, {"-0.000", "-0.057"},
              {"-0.000", "-0.063"}}},
      {"j6", {{"+0.004", "-0.002"}, {"+0.006", "-0.002"}, {"+0.007", "-0.002"}, {"+0.008", "-0.003"},
              {"+0.009", "-0.004"}, {"+0.011", "-0.005"}, {"+0.012", "-0.007"}, {"+0.013", "-0.009"},
              {"+0.014", "-0.011"}, {"+0.016", "-0.013"}, {"+0.016", "-0.016"}, {"+0.018", "-0.018"},
              {"+0.02", "-0.02"}}},
  };
  for (const Row& row : rows)
    for (int r = 0; r < kFitRangeCount; ++r) {
      EXPECT_STREQ(Entry(row.Cls, r).Upper, row.Texts[r][0]) << row.Cls << " range " << r;
      EXPECT_STREQ(Entry(row.Cls, r).Lower, row.Texts[r][1]) << row.Cls << " range " << r;
    }
  EXPECT_STREQ(Entry("M6", 10).Upper, "-0.009");
  EXPECT_STREQ(Entry("M6", 10).Lower, "-0.041");
  EXPECT_STREQ(Entry("F6", 6).Lower, "+0.030");
  for (const char* cls : {"K6", "K7"}) EXPECT_STREQ(Entry(cls, 0).Upper, "+0") << cls;
  for (const char* cls : {"k6", "k7"}) EXPECT_STREQ(Entry(cls, 0).Lower, "+0") << cls;
  for (const char* cls : {"J6", "J7"}) {
    EXPECT_STREQ(Entry(cls, 0).Upper, "*") << cls;
    EXPECT_STREQ(Entry(cls, 0).Lower, "*") << cls;
  }
}

// Limit deviations in micrometres as ISO 286-2 tabulates them.
TEST(FitTable, AgreesWithIso286ToTheMicrometre) {
  struct Value {
    const char* Cls;
    double Size;
    double Upper, Lower;
  };
  const Value values[] = {
      // H7 / g6, the common running fit, at several sizes.
      {"H7", 8, 15, 0},     {"g6", 8, -5, -14},    {"H7", 25, 21, 0},    {"g6", 25, -7, -20},
      {"H7", 40, 25, 0},    {"g6", 40, -9, -25},   {"H7", 100, 35, 0},   {"g6", 100, -12, -34},
      {"H7", 200, 46, 0},   {"g6", 200, -15, -44}, {"H7", 450, 63, 0},   {"g6", 450, -20, -60},
      // Other classes at 25 mm and 60 mm.
      {"H8", 25, 33, 0},    {"H9", 25, 52, 0},     {"H10", 25, 84, 0},   {"F7", 25, 41, 20},
      {"F8", 25, 53, 20},   {"E7", 25, 61, 40},    {"G7", 25, 28, 7},    {"K6", 25, 2, -11},
      {"K7", 25, 6, -15},   {"N7", 25, -7, -28},   {"P7", 25, -14, -35}, {"P6", 25, -18, -31},
      {"N6", 25, -11, -24}, {"M6", 25, -4, -17},   {"f7", 25, -20, -41}, {"e7", 25, -40, -61},
      {"k6", 25, 15, 2},    {"m6", 25, 21, 8},     {"n6", 25, 28, 15},   {"p6", 25, 35, 22},
      {"h7", 25, 0, -21},   {"h9", 25, 0, -52},    {"js6", 25, 6.5, -6.5}, {"j5", 25, 5, -4},
      {"m5", 25, 17, 8},    {"n5", 25, 24, 15},    {"p5", 25, 31, 22},   {"k7", 25, 23, 2},
      {"H7", 60, 30, 0},    {"K7", 60, 9, -21},    {"N7", 60, -9, -39},  {"P7", 60, -21, -51},
      {"f7", 60, -30, -60}, {"k6", 60, 21, 2},     {"p6", 60, 51, 32},   {"e6", 60, -60, -79},
      // The tabulated J classes (ISO 286-2).
      {"J6", 5, 5, -3},     {"J6", 8, 5, -4},      {"J6", 15, 6, -5},    {"J7", 5, 6, -6},
      {"J7", 8, 8, -7},     {"J7", 15, 10, -8},    {"J6", 25, 8, -5},    {"J7", 25, 12, -9},
  };
  for (const Value& v : values) {
    const int range = FitRangeOf(v.Size);
    ASSERT_GE(range, 0);
    const FitLimits& e = Entry(v.Cls, range);
    EXPECT_DOUBLE_EQ(Micrometres(e.Upper), v.Upper) << v.Cls << " at " << v.Size;
    EXPECT_DOUBLE_EQ(Micrometres(e.Lower), v.Lower) << v.Cls << " at " << v.Size;
  }
}

// Every one of the 650 pairs derived from ISO 286-1: the standard
// tolerance grades IT5-IT10, the shafts' fundamental deviations, the holes'
// mirror of them with the delta rule for K, M, N and P up to their grades,
// js/Js halving (grades 7 and above lowered to even first), the tabulated J
// holes and the M6 special case above 250 up to 315.
TEST(FitTable, EveryPairFollowsTheIso286Rules) {
  const int it[11][13] = {{}, {}, {}, {}, {}, {4, 5, 6, 8, 9, 11, 13, 15, 18, 20, 23, 25, 27},
                          {6, 8, 9, 11, 13, 16, 19, 22, 25, 29, 32, 36, 40},
                          {10, 12, 15, 18, 21, 25, 30, 35, 40, 46, 52, 57, 63},
                          {14, 18, 22, 27, 33, 39, 46, 54, 63, 72, 81, 89, 97},
                          {25, 30, 36, 43, 52, 62, 74, 87, 100, 115, 130, 140, 155},
                          {40, 48, 58, 70, 84, 100, 120, 140, 160, 185, 210, 230, 250}};
  struct Deviations {
    char Letter;
    int Values[13];
  };
  // Upper deviations of the shafts e-h, lower deviations of j-p (micrometres).
  const Deviations shaft[] = {
      {'e', {-14, -20, -25, -32, -40, -50, -60, -72, -85, -100, -110, -125, -135}},
      {'f', {-6, -10, -13, -16, -20, -25, -30, -36, -43, -50, -56, -62, -68}},
      {'g', {-2, -4, -5, -6, -7, -9, -10, -12, -14, -15, -17, -18, -20}},
      {'h', {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {'j', {-2, -2, -2, -3, -4, -5, -7, -9, -11, -13, -16, -18, -20}},
      {'k', {0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5}},
      {'m', {2, 4, 6, 7, 8, 9, 11, 13, 15, 17, 20, 21, 23}},
      {'n', {4, 8, 10, 12, 15, 17, 20, 23, 27, 31, 34, 37, 40}},
      {'p', {6, 12, 15, 18, 22, 26, 32, 37, 43, 50, 56, 62, 68}}};
  auto shaftValue = [&](char letter, int r) {
    for (const Deviations& d : shaft)
      if (d.Letter == letter) return d.Values[r];
    ADD_FAILURE() << letter;
    return 0;
  };
  // ISO 286-2's J holes (upper, lower), from the second range on.
  const int j6[13][2] = {{}, {5, -3}, {5, -4}, {6, -5}, {8, -5}, {10, -6}, {13, -6},
                         {16, -6}, {18, -7}, {22, -7}, {25, -7}, {29, -7}, {33, -7}};
  const int j7[13][2] = {{}, {6, -6}, {8, -7}, {10, -8}, {12, -9}, {14, -11}, {18, -12},
                         {22, -13}, {26, -14}, {30, -16}, {36, -16}, {39, -18}, {43, -20}};
  for (int c = 0; c < kFitClassCount; ++c) {
    const std::string cls = kFitClasses[static_cast<std::size_t>(c)];
    const bool js = cls.size() > 2 && (cls[1] == 's');
    const char letter = cls[0];
    const int grade = std::atoi(cls.c_str() + (js ? 2 : 1));
    for (int r = 0; r < kFitRangeCount; ++r) {
      const int t = it[grade][r];
      double upper = 0, lower = 0;
      if (js) {
        const double half = grade < 7 ? t / 2.0 : (t - t % 2) / 2.0;
        upper = half;
        lower = -half;
      } else if (letter == 'J') {
        if (r == 0) {
          EXPECT_STREQ(kFitTable[c][r].Upper, "*") << cls;
          EXPECT_STREQ(kFitTable[c][r].Lower, "*") << cls;
          continue;
        }
        upper = (grade == 6 ? j6 : j7)[r][0];
        lower = (grade == 6 ? j6 : j7)[r][1];
      } else if (letter >= 'e' && letter <= 'h') {
        upper = shaftValue(letter, r);
        lower = upper - t;
      } else if (letter >= 'j' && letter <= 'p') {
        lower = shaftValue(letter, r);
        upper = lower + t;
      } else if (letter >= 'E' && letter <= 'H') {
        lower = -shaftValue(static_cast<char>(letter - 'A' + 'a'), r);
        upper = lower + t;
      } else {  // K, M, N, P: the shaft's mirror plus the delta of the grade
        const int delta = r == 0 ? 0 : t - it[grade - 1][r];
        upper = -shaftValue(static_cast<char>(letter - 'A' + 'a'), r) + delta;
        if (cls == "M6" && r == 10) upper = -9;
        lower = upper - t;
      }
      EXPECT_DOUBLE_EQ(Micrometres(kFitTable[c][r].Upper), upper) << cls << " range " << r;
      EXPECT_DOUBLE_EQ(Micrometres(kFitTable[c][r].Lower), lower) << cls << " range " << r;
    }
  }
}

TEST(FitTable, EveryEntryIsAValidLimitPair) {
  for (int c = 0; c < kFitClassCount; ++c)
    for (int r = 0; r < kFitRangeCount; ++r) {
      const FitLimits& e = kFitTable[c][r];
      if (e.Upper[0] == '*') {
        EXPECT_STREQ(e.Lower, "*");
        continue;
      }
      ASSERT_TRUE(e.Upper[0] == '+' || e.Upper[0] == '-') << kFitClasses[c] << " " << r;
      ASSERT_TRUE(e.Lower[0] == '+' || e.Lower[0] == '-') << kFitClasses[c] << " " << r;
      EXPECT_GT(Micrometres(e.Upper), Micrometres(e.Lower)) << kFitClasses[c] << " " << r;
    }
}

TEST(FitTable, SizeRangesAndNominalSizes) {
  EXPECT_EQ(FitRangeOf(0), 0);
  EXPECT_EQ(FitRangeOf(3), 0);
  EXPECT_EQ(FitRangeOf(3.001), 1);
  EXPECT_EQ(FitRangeOf(500), 12);
  EXPECT_EQ(FitRangeOf(500.5), -1);
  EXPECT_EQ(ExtractNominalSize("φ10H7"), "10");
  EXPECT_EQ(ExtractNominalSize("R2.5"), "2.5");
  EXPECT_EQ(ExtractNominalSize("2-φ10"), "2");
  EXPECT_EQ(ExtractNominalSize("PCD"), "");
}

TEST(FitTable, FitButtonsReplaceTheClassAndFillTheBoxes) {
  FitBoxes b{"φ25", "", ""};
  ASSERT_EQ(ApplyFitClass(b, "H7", true, true), FitOutcome::Applied);
  EXPECT_EQ(b.Text, "φ25H7");
  EXPECT_EQ(b.Upper, "+0.021");
  EXPECT_EQ(b.Lower, "-0");
  ApplyFitClass(b, "g6", true, true);
  EXPECT_EQ(b.Text, "φ25g6");
  EXPECT_EQ(b.Upper, "-0.007");
  EXPECT_EQ(b.Lower, "-0.02");

  struct Case {
    const char* Text;
    const char* Cls;
    const char* Upper;
    const char* Lower;
  };
  const Case cases[] = {
      {"3", "H7", "+0.01", "-0"},     {"3.001", "H7", "+0.012", "-0"}, {"500", "H7", "+0.063", "-0"},
      {"500.5", "E7", "*", "*"},      {"500.5", "h7", "+0", "*"},      {"R2.5", "k6", "+0.006", "+0"},
      {"2", "J6", "*", "*"},          {"300", "M6", "-0.009", "-0.041"}, {"8", "Js6", "+0.0045", "-0.0045"},
  };
  for (const Case& c : cases) {
    FitBoxes box{c.Text, "x", "y"};
    ApplyFitClass(box, c.Cls, true, true);
    EXPECT_EQ(box.Upper, c.Upper) << c.Text << " " << c.Cls;
    EXPECT_EQ(box.Lower, c.Lower) << c.Text << " " << c.Cls;
  }

  FitBoxes onlyClass{"10h6", "+0", "-0.009"};
  ApplyFitClass(onlyClass, "H7", true, false);
  EXPECT_EQ(onlyClass.Text, "10H7");
  EXPECT_EQ(onlyClass.Upper, "");
  EXPECT_EQ(onlyClass.Lower, "");
  FitBoxes neither{"10h6", "+0", "-0.009"};
  ApplyFitClass(neither, "H7", false, false);
  EXPECT_EQ(neither.Text, "10");

  FitBoxes none{"PCD", "a", "b"};
  EXPECT_EQ(ApplyFitClass(none, "H7", true, true), FitOutcome::NoSize);
  EXPECT_EQ(none.Text, "PCD");
  EXPECT_EQ(none.Upper, "a");
  FitBoxes bad{"10.5.2", "a", "b"};
  EXPECT_EQ(ApplyFitClass(bad, "H7", true, true), FitOutcome::BadNumber);
  EXPECT_EQ(bad.Text, "10.5.2");
}

TEST(FitTable, ClearingRemovesClassNamesInButtonOrder) {
  struct Case {
    const char* In;
    const char* Out;
  };
  const Case cases[] = {{"φ10H7", "φ10"}, {"10js6", "10"}, {"10h6H7", "10"}, {"H", "H"}, {"10H10", "10"}};
  for (const Case& c : cases) {
    std::string t = c.In;
    StripFitClassSuffix(t);
    EXPECT_EQ(t, c.Out) << c.In;
  }
}

}  // namespace
}  // namespace qz
