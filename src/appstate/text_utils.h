#pragma once
// Text and number utilities shared by the whole application: the two error
// reports, number formatting and parsing with the system's fixed limits,
// rounding at four decimals (in extended precision), CP932 text helpers and
// the rectangle clipping tests of picking. Texts are CP932; results are
// returned by value.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// ---- Messages -------------------------------------------------------------

/// Beep, then a modal box with the language text of `id`, the error title
/// (text 0x90000), the exclamation icon and OK. `fallback` is never used: a
/// missing id shows "***".
void ShowErrorMessage(int id, std::string_view fallback = {});
/// The same with a literal text.
void ShowErrorText(std::string_view text);

// ---- Text -----------------------------------------------------------------

/// Replaces every occurrence of `pattern` by `replacement`, searching again
/// from the start after each replacement. An empty pattern changes nothing;
/// a replacement that holds the pattern is applied in one left-to-right pass.
void ReplaceAllInBuffer(std::string& buffer, std::string_view pattern, std::string_view replacement);
/// n blanks; 255 for n >= 256; "" for n <= 0.
std::string SpaceString(int32_t n);
/// When the text holds ".", removes trailing "0"s, and the "." too when it
/// becomes last; the first character is never removed.
void StripTrailingZeros(std::string& text);
/// Ends the text at its first single-byte control character (0x00-0x1F),
/// walking double-byte characters whole; a dangling lead byte ends it too.
void CutAtControlChar(std::string& text);
/// Copies the text character by character (double-byte characters whole,
/// printable ASCII, half-width katakana) and stops at the first other byte.
std::string ControlCharsToSpaces(std::string_view source);
/// Full-width CP932 code (lead byte high) of a single-byte character 32-126
/// or 160-223; any other code is returned unchanged.
uint16_t HalfToFullWidthChar(uint16_t code);
/// The text in full width: double-byte characters copied, single-byte ones
/// widened; ends before the first single-byte character without a full-width
/// form or a dangling lead byte.
std::string HalfToFullWidth(std::string_view text);
/// A copy without "/", ":", "*", "?", "<", ">", "|", "\" and "\"" (second
/// bytes of double-byte characters are kept).
std::string CleanFileName(std::string_view text);

// ---- Number formatting ----------------------------------------------------

/// "%.3f" with trailing zeros removed but one kept after the point: "2.5", "2.0".
std::string FormatFloat3Keep1(double value);
/// "%.3f" with trailing zeros and a bare point removed: "2.5", "2".
std::string FormatFloat3(double value);
/// The value printed for code 0 "%i", 1 "%1i", 2 "%02i", 3 "%03i", 4 "%04i";
/// any other code gives "".
std::string IntToFixedText(int32_t value, int32_t code);
/// The value with `code` decimals (0-4; 5 for every other code), then
/// StripTrailingZeros.
std::string FloatToTrimmedText(double value, int32_t code);

// ---- Number parsing and limits --------------------------------------------

/// The whole text as a finite decimal number: blanks and tabs around it and a
/// leading "+" allowed, "." as the point whatever the locale; false (value
/// untouched) for anything else.
bool ParseDecimalText(std::string_view text, double& value);
/// The text read as the C library reads a double ("." as the point whatever
/// the locale, longest valid prefix, 0 when none); returned when
/// min <= value <= max, else `fallback`.
double ParseFloatInRange(std::string_view text, double min, double max, double fallback);
/// A whole decimal integer (leading blanks and a sign allowed); anything
/// else, a value outside int32 or above 64000 gives 0.
int32_t ParseIntLimited(std::string_view text);
/// The text read as for ParseFloatInRange; outside [-32000, 32000] (or not a
/// number) gives 0.
double ParseFloatLimited(std::string_view text);
/// `value` when min <= value <= max, else `fallback`.
double RangeOrDefault(double value, double min, double max, double fallback);

// ---- Rounding (extended precision; the scaled value must fit int32) -------

/// trunc(x * 10000) * 0.0001.
double TruncTo4Decimals(double x);
/// x +- 0.5 (away from zero), truncated at four decimals, then to an integer.
int32_t RoundHalfAway(double x);
/// x +- 0.5 (away from zero), truncated at four decimals.
long double OffsetHalfAway(double x);
/// x +- 0.00005 (away from zero), truncated at four decimals.
long double RoundTo4Decimals(double x);

// ---- Swaps ----------------------------------------------------------------

void SwapByte(uint8_t& a, uint8_t& b);
void SwapInt(int32_t& a, int32_t& b);
void SwapDouble(double& a, double& b);

// ---- Geometry -------------------------------------------------------------

/// A rectangle as left, top, right, bottom with y upward (top > bottom).
using TClipRect = std::array<double, 4>;

/// Outcode of (x, y): 1 left of, or 2 right of (2 wins when both hold);
/// + 4 below; + 8 above. A point on an edge is inside.
int32_t RectOutcode(const TClipRect& rect, double x, double y);
/// 1 when some part of the segment lies inside the rectangle or on its
/// edge, else 0.
int32_t SegmentTouchesRect(const TClipRect& rect, double x1, double y1, double x2, double y2);

}  // namespace qz
