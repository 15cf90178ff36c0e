#include "appstate/text_utils.h"

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "shell/window/main_form.h"

namespace qz {
namespace {

using platform::Jp;

// ---- Rounding in extended precision ---------------------------------------

struct RoundCase {
  const char* name;
  double x;
  double expected;
};

class TruncTo4 : public testing::TestWithParam<RoundCase> {};
TEST_P(TruncTo4, MatchesExtendedPrecision) {
  EXPECT_EQ(TruncTo4Decimals(GetParam().x), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, TruncTo4, testing::Values(
    // The double nearest to 0.3 lies just below it; in extended precision the
    // product stays below 3000.
    RoundCase{"PointThree", 0.3, 0.2999},
    RoundCase{"PointSeven", 0.7, 0.6999},
    RoundCase{"TwoSixSevenFive", 2.675, 2.6749},
    RoundCase{"OnePointZeroZeroZeroFive", 1.0005, 1.0004},
    RoundCase{"PointOneIsExact", 0.1, 0.1},
    RoundCase{"OnePointOneIsExact", 1.1, 1.1},
    RoundCase{"NegativeTruncatesTowardZero", -2.67891, -2.6789}),
    [](const auto& info) { return std::string(info.param.name); });

class RoundTo4 : public testing::TestWithParam<RoundCase> {};
TEST_P(RoundTo4, MatchesExtendedPrecision) {
  EXPECT_EQ(static_cast<double>(RoundTo4Decimals(GetParam().x)), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, RoundTo4, testing::Values(
    RoundCase{"HalfUp", 1.00005, 1.0001},
    RoundCase{"HalfUpTwo", 1.23455, 1.2346},
    // 0.12345 is stored just below itself: the half does not carry.
    RoundCase{"HalfBelow", 0.12345, 0.1234},
    RoundCase{"NegativeHalfBelow", -0.12345, -0.1234},
    RoundCase{"Zero", 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundHalfAway, RoundsHalvesAwayFromZero) {
  struct Case { double x; int32_t expected; };
  for (auto c : {Case{2.5, 3}, Case{-2.5, -3}, Case{1.4999, 1}, Case{0.49999999999, 0},
                 Case{-0.49999999999, 0}, Case{7.0, 7}}) {
    EXPECT_EQ(RoundHalfAway(c.x), c.expected) << c.x;
  }
  EXPECT_EQ(static_cast<int>(OffsetHalfAway(2.5)), 3);
  EXPECT_EQ(static_cast<int>(OffsetHalfAway(-2.5)), -3);
  EXPECT_EQ(static_cast<double>(OffsetHalfAway(1.25)), 1.75);
}

// ---- Formatting -------------------------------------------------------------

TEST(NumberFormatting, TrimsZerosAsEachFunctionSays) {
  EXPECT_EQ(FormatFloat3Keep1(2.5), "2.5");
  EXPECT_EQ(FormatFloat3Keep1(2.0), "2.0");
  EXPECT_EQ(FormatFloat3Keep1(2.125), "2.125");
  EXPECT_EQ(FormatFloat3Keep1(0), "0.0");
  EXPECT_EQ(FormatFloat3(2.0), "2");
  EXPECT_EQ(FormatFloat3(0), "0");
  EXPECT_EQ(FormatFloat3(12.5), "12.5");
  EXPECT_EQ(FormatFloat3(-1.2346), "-1.235");

  EXPECT_EQ(FloatToTrimmedText(2.50, 3), "2.5");
  EXPECT_EQ(FloatToTrimmedText(100, 0), "100");
  EXPECT_EQ(FloatToTrimmedText(0.123456, 9), "0.12346");
  EXPECT_EQ(FloatToTrimmedText(0.123456, -1), "0.12346");
  EXPECT_EQ(FloatToTrimmedText(3.0, 2), "3");
  // Larger than the old 64-byte buffer: whole, not cut.
  EXPECT_EQ(FloatToTrimmedText(1e70, 0).size(), 71u);
}

TEST(IntToFixedText, FormatsByCodeAndGivesEmptyForUnknownCode) {
  EXPECT_EQ(IntToFixedText(7, 3), "007");
  EXPECT_EQ(IntToFixedText(-5, 2), "-5");
  EXPECT_EQ(IntToFixedText(42, 0), "42");
  EXPECT_EQ(IntToFixedText(42, 4), "0042");
  // An unknown code never hands back the text of an earlier call.
  EXPECT_EQ(IntToFixedText(9, 5), "");
  EXPECT_EQ(IntToFixedText(9, -1), "");
}

TEST(StripTrailingZeros, Cases) {
  struct Case { const char* in; const char* out; };
  for (auto c : {Case{"10.500", "10.5"}, Case{"3.000", "3"}, Case{"100", "100"},
                 Case{"0.0", "0"}, Case{"5.", "5."}, Case{".0", "."}, Case{"", ""}}) {
    std::string s = c.in;
    StripTrailingZeros(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(SpaceString, ClampsToRange) {
  EXPECT_EQ(SpaceString(1000), std::string(255, ' '));
  EXPECT_EQ(SpaceString(256), std::string(255, ' '));
  EXPECT_EQ(SpaceString(3), "   ");
  EXPECT_EQ(SpaceString(0), "");
  EXPECT_EQ(SpaceString(-4), "");
}

// ---- Parsing and limits -----------------------------------------------------

TEST(ParseIntLimited, Cases) {
  struct Case { const char* text; int32_t expected; };
  for (auto c : {Case{"64000", 64000}, Case{"64001", 0}, Case{"-70000", -70000}, Case{"12a", 0},
                 Case{"", 0}, Case{"-", 0}, Case{"99999999999", 0}, Case{"-2147483648", INT32_MIN},
                 Case{"-2147483649", 0}, Case{" 15", 15}, Case{"1.5", 0}}) {
    EXPECT_EQ(ParseIntLimited(c.text), c.expected) << c.text;
  }
}

TEST(ParseFloatLimited, Cases) {
  struct Case { const char* text; double expected; };
  for (auto c : {Case{"32000", 32000}, Case{"32000.5", 0}, Case{"12abc", 12}, Case{"-32000", -32000},
                 Case{"-32001", 0}, Case{"abc", 0}, Case{"  2.5e1", 25}, Case{"nan", 0},
                 Case{"1e999", 0}}) {
    EXPECT_EQ(ParseFloatLimited(c.text), c.expected) << c.text;
  }
}

TEST(ParseFloatInRange, TakesPrefixAndFallsBackOutsideRange) {
  EXPECT_EQ(ParseFloatInRange("2.5mm", 0, 10, -1), 2.5);
  EXPECT_EQ(ParseFloatInRange("abc", 1, 10, -1), -1);  // 0 is outside [1, 10]
  EXPECT_EQ(ParseFloatInRange("abc", 0, 10, -1), 0);
  EXPECT_EQ(ParseFloatInRange("10", 0, 10, -1), 10);   // closed range
  EXPECT_EQ(ParseFloatInRange("10.01", 0, 10, -1), -1);
  EXPECT_EQ(ParseFloatInRange("nan", -1e300, 1e300, 7), 7);
  EXPECT_EQ(RangeOrDefault(0, 0.001, 1000, 10), 10);
  EXPECT_EQ(RangeOrDefault(0.001, 0.001, 1000, 10), 0.001);
}

// ---- CP932 text -------------------------------------------------------------

TEST(HalfToFullWidth, WidensSingleByteCharacters) {
  EXPECT_EQ(HalfToFullWidth(Jp("A1ｱ")), Jp("Ａ１ア"));
  // Stops at the first character without a full-width form.
  EXPECT_EQ(HalfToFullWidth(std::string("AB\tCD")), Jp("ＡＢ"));
  // Sound marks stay separate marks.
  EXPECT_EQ(HalfToFullWidth(Jp("ｶﾞ")), Jp("カ゛"));
  EXPECT_EQ(HalfToFullWidth(Jp("漢a")), Jp("漢ａ"));
  // A lead byte with nothing after it ends the text.
  EXPECT_EQ(HalfToFullWidth(std::string("a\x82")), Jp("ａ"));
  // Longer than the old 256-byte buffer: whole.
  EXPECT_EQ(HalfToFullWidth(std::string(200, 'x')).size(), 400u);
}

TEST(HalfToFullWidthChar, UsesTheTablesAndTheirOddRows) {
  struct Case { uint16_t in; uint16_t out; };
  for (auto c : {Case{' ', 0x8140}, Case{'0', 0x824F}, Case{'9', 0x8258}, Case{'A', 0x8260},
                 Case{'Z', 0x8279}, Case{'a', 0x8281}, Case{'z', 0x829A}, Case{'!', 0x8149},
                 Case{'@', 0x8197}, Case{'"', 0x8168}, Case{'\'', 0x8166}, Case{'-', 0x817C},
                 Case{'\\', 0x818F}, Case{'`', 0x8165}, Case{'|', 0x8162}, Case{'~', 0x8150},
                 Case{0xA0, 0x8140}, Case{0xA1, 0x8142}, Case{0xA2, 0x8175}, Case{0xA3, 0x8176},
                 Case{0xA4, 0x8141}, Case{0xA5, 0x8145}, Case{0xB0, 0x815B}, Case{0xB1, 0x8341},
                 Case{0xDD, 0x8393}, Case{0xDE, 0x814A}, Case{0xDF, 0x814B},
                 Case{0x1F, 0x1F}, Case{0x7F, 0x7F}, Case{0x80, 0x80}, Case{0xE0, 0xE0},
                 Case{0x8341, 0x8341}}) {
    EXPECT_EQ(HalfToFullWidthChar(c.in), c.out) << std::hex << c.in;
  }
}

TEST(HalfToFullWidthChar, AgreesWithTheCodePageForOrdinaryCharacters) {
  // Every printable ASCII character but the odd rows widens to the CP932 form
  // of its Unicode full-width character (U+FF01..U+FF5E).
  const std::string odd = "\"'-\\`|~ ";
  for (char c = '!'; c <= '~'; ++c) {
    if (odd.find(c) != std::string::npos) continue;
    char32_t wide = 0xFF01 + (c - '!');
    std::string utf8 = {static_cast<char>(0xE0 | (wide >> 12)),
                        static_cast<char>(0x80 | ((wide >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (wide & 0x3F))};
    std::string sjis = platform::Utf8ToCp932(utf8);
    ASSERT_EQ(sjis.size(), 2u) << c;
    uint16_t expected = static_cast<uint16_t>((static_cast<unsigned char>(sjis[0]) << 8) |
                                              static_cast<unsigned char>(sjis[1]));
    EXPECT_EQ(HalfToFullWidthChar(static_cast<uint16_t>(c)), expected) << c;
  }
}

TEST(ControlCharsToSpaces, CopiesUpToTheFirstOtherByte) {
  EXPECT_EQ(ControlCharsToSpaces("ABC\r\n"), "ABC");
  EXPECT_EQ(ControlCharsToSpaces(Jp("ムX")), Jp("ムX"));  // second byte 0x80 stays
  EXPECT_EQ(ControlCharsToSpaces(Jp("ｱｲ") + "\x7F" + "Z"), Jp("ｱｲ"));
  EXPECT_EQ(ControlCharsToSpaces(std::string("ab\x82")), "ab");
  EXPECT_EQ(ControlCharsToSpaces(std::string("ab\xFD" "c")), "ab");
}

TEST(CutAtControlChar, EndsAtFirstControlCharacter) {
  struct Case { std::string in; std::string out; };
  for (const auto& c : {Case{"AB\tC", "AB"}, Case{Jp("表") + "\n", Jp("表")},
                        Case{Jp("ム") + "x", Jp("ム") + "x"}, Case{"ab\x82", "ab"},
                        Case{"plain", "plain"}, Case{std::string("a\x82\0b", 4), "a"}}) {
    std::string s = c.in;
    CutAtControlChar(s);
    EXPECT_EQ(s, c.out);
  }
}

TEST(CleanFileName, RemovesReservedCharactersButNotSecondBytes) {
  EXPECT_EQ(CleanFileName("A/B:C*D?E<F>G|H"), "ABCDEFGH");
  // "ポ" is 0x837C: its second byte is "|" and must stay.
  EXPECT_EQ(CleanFileName(Jp("ポ|表")), Jp("ポ表"));
  // The folder separator and the quote go as well.
  EXPECT_EQ(CleanFileName("a\\b\"c"), "abc");
}

TEST(ReplaceAllInBuffer, ReplacesEveryOccurrence) {
  std::string s = "G01 X@1 Y@1";
  ReplaceAllInBuffer(s, "@1", "10.5");
  EXPECT_EQ(s, "G01 X10.5 Y10.5");
  // The search starts again at the beginning, so a match formed by the
  // replacement and the text before it is replaced too.
  s = "aabb";
  ReplaceAllInBuffer(s, "ab", "");
  EXPECT_EQ(s, "");
  // A replacement that holds the pattern ends (one pass).
  s = "xax";
  ReplaceAllInBuffer(s, "a", "aa");
  EXPECT_EQ(s, "xaax");
  s = "abc";
  ReplaceAllInBuffer(s, "", "z");
  EXPECT_EQ(s, "abc");
}

TEST(Swaps, ExchangeValues) {
  uint8_t a = 1, b = 2;
  SwapByte(a, b);
  int32_t i = 3, j = 4;
  SwapInt(i, j);
  double x = 5.5, y = 6.5;
  SwapDouble(x, y);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(j, 3);
  EXPECT_EQ(x, 6.5);
  EXPECT_EQ(y, 5.5);
}

// ---- Clipping ---------------------------------------------------------------

TEST(RectOutcode, EdgesAreInside) {
  const TClipRect r{0, 10, 10, 0};
  struct Case { double x, y; int32_t code; };
  for (auto c : {Case{0, 0, 0}, Case{10, 10, 0}, Case{-1, 11, 9}, Case{11, -1, 6}, Case{5, 5, 0},
                 Case{-1, 5, 1}, Case{11, 5, 2}, Case{5, -1, 4}, Case{5, 11, 8}}) {
    EXPECT_EQ(RectOutcode(r, c.x, c.y), c.code) << c.x << "," << c.y;
  }
}

TEST(RectOutcode, RightReplacesLeftAndBothVerticalBitsAdd) {
  // With left above right a point can be both left of and right of: 2 wins.
  // With bottom above top both vertical bits are added.
  const TClipRect inverted{10, 0, 0, 10};
  EXPECT_EQ(RectOutcode(inverted, 5, 5), 2 + 4 + 8);
  EXPECT_EQ(RectOutcode(inverted, -1, 11), 1 + 8);
  EXPECT_EQ(RectOutcode(inverted, 11, -1), 2 + 4);
}

struct SegmentCase {
  const char* name;
  double x1, y1, x2, y2;
  int32_t expected;
};

class SegmentTouches : public testing::TestWithParam<SegmentCase> {};
TEST_P(SegmentTouches, BothDirectionsAgree) {
  const TClipRect r{0, 10, 10, 0};
  const auto& c = GetParam();
  EXPECT_EQ(SegmentTouchesRect(r, c.x1, c.y1, c.x2, c.y2), c.expected);
  EXPECT_EQ(SegmentTouchesRect(r, c.x2, c.y2, c.x1, c.y1), c.expected);
  // Moved with the rectangle, the answer stays.
  const TClipRect moved{100, 60, 110, 50};
  EXPECT_EQ(SegmentTouchesRect(moved, c.x1 + 100, c.y1 + 50, c.x2 + 100, c.y2 + 50), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, SegmentTouches, testing::Values(
    SegmentCase{"CrossesWithBothEndsOutside", -5, 5, 15, 5, 1},
    SegmentCase{"DiagonalThrough", -5, -5, 15, 15, 1},
    SegmentCase{"PassesBesideCorner", 9, 12, 12, 9, 0},
    SegmentCase{"TouchesCorner", 9, 11, 11, 9, 1},
    SegmentCase{"Inside", 1, 1, 2, 2, 1},
    SegmentCase{"OneEndInside", 5, 5, 50, 50, 1},
    SegmentCase{"AllLeft", -5, -5, -1, 20, 0},
    SegmentCase{"AlongTopEdge", -5, 10, 15, 10, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentTouchesRect, InvertedRectangleHoldsNothingAndEnds) {
  EXPECT_EQ(SegmentTouchesRect(TClipRect{10, 10, 0, 0}, -5, 5, 15, 5), 0);
  EXPECT_EQ(SegmentTouchesRect(TClipRect{0, 0, 10, 10}, 5, -5, 5, 15), 0);
}

// ---- Messages ---------------------------------------------------------------

class ErrorReports : public testing::Test {
 protected:
  void SetUp() override {
    form_.MessageTable = {{0x90000, Jp("オペレーションエラー")}, {0x1234, "Bad value"}};
    MainForm = &form_;
  }
  void TearDown() override { MainForm = nullptr; }
  TMainForm form_;
};

TEST_F(ErrorReports, ShowErrorMessageBeepsAndShowsTheTextWithTheErrorTitle) {
  auto& r = platform::HeadlessResponder();
  ShowErrorMessage(0x1234, "ignored default");
  ASSERT_EQ(r.shown.size(), 1u);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(r.shown[0].text, "Bad value");
  EXPECT_EQ(r.shown[0].caption, Jp("オペレーションエラー"));
  EXPECT_EQ(r.shown[0].flags, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

TEST_F(ErrorReports, MissingIdShowsStarsNotTheFallback) {
  auto& r = platform::HeadlessResponder();
  ShowErrorMessage(0x9999, "fallback text");
  ASSERT_EQ(r.shown.size(), 1u);
  EXPECT_EQ(r.shown[0].text, "***");
}

TEST_F(ErrorReports, ShowErrorTextShowsTheTextUnchanged) {
  auto& r = platform::HeadlessResponder();
  ShowErrorText(Jp("ファイル abc Is Not Found..."));
  ASSERT_EQ(r.shown.size(), 1u);
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(r.shown[0].text, Jp("ファイル abc Is Not Found..."));
  EXPECT_EQ(r.shown[0].caption, Jp("オペレーションエラー"));
}

}  // namespace
}  // namespace qz
