// Text and number utilities (see text_utils.h).
#include "appstate/text_utils.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/text_cp932.h"
#include "appstate/language_table.h"

namespace qz {

namespace {

constexpr int kErrorTitleId = 0x90000;

// Full-width CP932 codes of the printable ASCII characters 32-126.
constexpr uint16_t kAsciiFullWidth[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196,
    0x817B, 0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254,
    0x8255, 0x8256, 0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197,
    0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A,
    0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275,
    0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x8165, 0x8281,
    0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C,
    0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150};

// Full-width CP932 codes of 0xA0 and the half-width katakana 0xA1-0xDF. The
// sound marks stay separate marks; they are never joined to the kana before.
constexpr uint16_t kKanaFullWidth[64] = {
    0x8140, 0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346,
    0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349,
    0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371,
    0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388,
    0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};

bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// strtod's reading, always with "." as the point.
double CStrToDouble(std::string_view text) { return platform::ParseNumberOrZero(text.substr(0, text.find('\0'))); }

// "%.3f" with its trailing zeros removed; keepOne puts one "0" back after a
// bare point, else the point goes too.
std::string FormatFloat3Impl(double value, bool keepOne) {
  std::string s = platform::FormatFixed(value, 3);
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') {
    if (keepOne)
      s.push_back('0');
    else
      s.pop_back();
  }
  return s;
}

}  // namespace

void ShowErrorMessage(int id, std::string_view /*fallback*/) {
  platform::Beep();
  platform::MessageBox(GetLangTextPtr(id), GetLangText(kErrorTitleId),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void ShowErrorText(std::string_view text) {
  platform::Beep();
  platform::MessageBox(text, GetLangText(kErrorTitleId),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void ReplaceAllInBuffer(std::string& buffer, std::string_view pattern,
                        std::string_view replacement) {
  if (pattern.empty()) return;
  if (replacement.find(pattern) != std::string_view::npos) {
    // Searching again from the start would never end: one pass instead.
    size_t pos = 0;
    while ((pos = platform::Cp932Find(buffer, pattern, pos)) != std::string::npos) {
      buffer.replace(pos, pattern.size(), replacement);
      pos += replacement.size();
    }
    return;
  }
  size_t pos;
  while ((pos = platform::Cp932Find(buffer, pattern)) != std::string::npos)
    buffer.replace(pos, pattern.size(), replacement);
}

std::string SpaceString(int32_t n) {
  if (n <= 0) return {};
  return std::string(n >= 256 ? 255 : static_cast<size_t>(n), ' ');
}

void StripTrailingZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (text.size() > 1 && text.back() == '0') {
    text.pop_back();
    if (text.size() > 1 && text.back() == '.') {
      text.pop_back();
      return;
    }
  }
}

void CutAtControlChar(std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (platform::IsLeadByte(c)) {
      if (i + 1 >= text.size() || text[i + 1] == '\0') break;
      i += 2;
    } else if (IsControlByte(c)) {
      break;
    } else {
      ++i;
    }
  }
  text.resize(i);
}

std::string ControlCharsToSpaces(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  size_t i = 0;
  while (i < source.size()) {
    auto c = static_cast<unsigned char>(source[i]);
    if (platform::IsLeadByte(c)) {
      if (i + 1 >= source.size() || source[i + 1] == '\0') break;
      out.append(source.substr(i, 2));
      i += 2;
    } else if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF)) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else {
      break;
    }
  }
  return out;
}

uint16_t HalfToFullWidthChar(uint16_t code) {
  if (code >= 32 && code <= 126) return kAsciiFullWidth[code - 32];
  if (code >= 160 && code <= 223) return kKanaFullWidth[code - 160];
  return code;
}

std::string HalfToFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (platform::IsLeadByte(c)) {
      if (i + 1 >= text.size() || text[i + 1] == '\0') break;
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    uint16_t wide = HalfToFullWidthChar(c);
    if (wide == c) break;  // no full-width form
    out.push_back(static_cast<char>(wide >> 8));
    out.push_back(static_cast<char>(wide & 0xFF));
    ++i;
  }
  return out;
}

std::string CleanFileName(std::string_view text) {
  // Besides the characters no file name may hold, the backslash goes (it
  // separates folders here) and so does the double quote.
  static constexpr std::string_view kRemoved = "/:*?<>|\\\"";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (platform::IsLeadByte(c) && i + 1 < text.size()) {
      out.append(text.substr(i, 2));
      ++i;
    } else if (kRemoved.find(static_cast<char>(c)) == std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string FormatFloat3Keep1(double value) { return FormatFloat3Impl(value, true); }

std::string FormatFloat3(double value) { return FormatFloat3Impl(value, false); }

std::string IntToFixedText(int32_t value, int32_t code) {
  static constexpr const char* kFormats[] = {"%i", "%1i", "%02i", "%03i", "%04i"};
  if (code < 0 || code > 4) return {};
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, kFormats[code], value);
  return std::string(buf, n > 0 ? n : 0);
}

std::string FloatToTrimmedText(double value, int32_t code) {
  std::string s = platform::FormatFixed(value, code >= 0 && code <= 4 ? code : 5);
  StripTrailingZeros(s);
  return s;
}

bool ParseDecimalText(std::string_view text, double& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

double ParseFloatInRange(std::string_view text, double min, double max, double fallback) {
  double v = CStrToDouble(text);
  return (min <= v && v <= max) ? v : fallback;
}

int32_t ParseIntLimited(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return 0;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > 64000) return 0;
  return static_cast<int32_t>(v);
}

double ParseFloatLimited(std::string_view text) {
  double v = CStrToDouble(text);
  if (!(v >= -32000.0 && v <= 32000.0)) return 0;  // also "nan"
  return v;
}

double RangeOrDefault(double value, double min, double max, double fallback) {
  return (min <= value && value <= max) ? value : fallback;
}

// The scaled value is formed and truncated in extended precision from the
// double nearest to x, which decides the results at the edges (0.3 gives
// 0.2999). 0.0001L is the extended value nearest to 0.0001.
static long double Trunc4Extended(double x) {
  long double scaled = static_cast<long double>(x) * 10000.0L;
  return truncl(scaled) * 0.0001L;
}

double TruncTo4Decimals(double x) { return static_cast<double>(Trunc4Extended(x)); }

long double OffsetHalfAway(double x) {
  double shifted = static_cast<double>(x >= 0 ? x + 0.5L : x - 0.5L);
  return Trunc4Extended(shifted);
}

int32_t RoundHalfAway(double x) { return static_cast<int32_t>(OffsetHalfAway(x)); }

long double RoundTo4Decimals(double x) {
  double shifted = static_cast<double>(x >= 0 ? x + 0.00005L : x - 0.00005L);
  return Trunc4Extended(shifted);
}

void SwapByte(uint8_t& a, uint8_t& b) { std::swap(a, b); }
void SwapInt(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapDouble(double& a, double& b) { std::swap(a, b); }

int32_t RectOutcode(const TClipRect& rect, double x, double y) {
  const auto& [left, top, right, bottom] = rect;
  int32_t code = 0;
  if (x < left) code = 1;
  if (x > right) code = 2;  // replaces the 1 (only a rectangle with left > right has both)
  if (y < bottom) code |= 4;
  if (y > top) code |= 8;
  return code;
}

int32_t SegmentTouchesRect(const TClipRect& rect, double x1, double y1, double x2, double y2) {
  const auto& [left, top, right, bottom] = rect;
  // An inverted rectangle holds no point; clipping against it would go on
  // moving the point from one edge to the other for ever.
  if (!(left <= right && bottom <= top)) return 0;
  // Each pass puts one end on an edge; a handful of passes always decides.
  for (int pass = 0; pass < 16; ++pass) {
    int32_t c1 = RectOutcode(rect, x1, y1);
    int32_t c2 = RectOutcode(rect, x2, y2);
    if (c1 == 0 && c2 == 0) return 1;
    if (c1 & c2) return 0;
    if (c2 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
    }
    if (c2 & 1) {
      y2 = y2 + (y1 - y2) * (left - x2) / (x1 - x2);
      x2 = left;
    } else if (c2 & 2) {
      y2 = y2 + (y1 - y2) * (right - x2) / (x1 - x2);
      x2 = right;
    } else if (c2 & 8) {
      x2 = x2 + (x1 - x2) * (top - y2) / (y1 - y2);
      y2 = top;
    } else {
      x2 = x2 + (x1 - x2) * (bottom - y2) / (y1 - y2);
      y2 = bottom;
    }
  }
  return 0;
}

}  // namespace qz
