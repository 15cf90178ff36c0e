// Locale-free number text (see numbers.h).
#include "platform/numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <system_error>

namespace platform {

namespace {

template <typename T>
std::string ToChars(T value, std::chars_format fmt, int precision) {
  char buf[400];
  // Beyond what a double can show, printf only adds zeros: keep the buffer
  // bounded and the digits the same.
  precision = std::clamp(precision, 0, 300);
  auto r = std::to_chars(buf, buf + sizeof buf, value, fmt, precision);
  if (r.ec != std::errc()) return {};
  return std::string(buf, r.ptr);
}

void Upper(std::string& s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool StartsNoCase(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
  return true;
}

}  // namespace

std::string FormatFixed(double value, int digits) { return ToChars(value, std::chars_format::fixed, digits); }

std::string FormatFixed(long double value, int digits) {
  return ToChars(value, std::chars_format::fixed, digits);
}

std::string FormatGeneral(double value, int precision, bool upper) {
  std::string s = ToChars(value, std::chars_format::general, precision);
  if (upper) Upper(s);
  return s;
}

std::string FormatScientific(double value, int precision, bool upper) {
  std::string s = ToChars(value, std::chars_format::scientific, precision);
  if (upper) Upper(s);
  return s;
}

std::string FormatShortest(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

size_t ParseNumberPrefix(std::string_view text, double& value, bool* out_of_range) {
  value = 0;
  if (out_of_range) *out_of_range = false;
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view rest = text.substr(i);
  // from_chars takes no sign of its own after ours, and reads hexadecimal
  // only when asked: "0x" numbers are strtod's too.
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) return 0;
  double v = 0;
  const char* first = rest.data();
  const char* last = rest.data() + rest.size();
  std::from_chars_result r{};
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    r = std::from_chars(first + 2, last, v, std::chars_format::hex);
    if (r.ptr == first + 2 || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
      // "0x" with no hexadecimal digits after it: strtod reads the "0".
      r.ptr = first + 1;
      r.ec = std::errc();
      v = 0;
    }
  } else {
    r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ptr == first && (StartsNoCase(rest, "inf") || StartsNoCase(rest, "nan")))
      r = std::from_chars(first, last, v);
  }
  if (r.ptr == first) return 0;
  if (r.ec == std::errc::result_out_of_range) {
    if (out_of_range) *out_of_range = true;
    // strtod's answers: HUGE_VAL for too large, 0 for too small.
    std::string copy(rest.substr(0, static_cast<size_t>(r.ptr - first)));
    const auto e = copy.find_first_of("eEpP");
    const bool tiny = e != std::string::npos && e + 1 < copy.size() && copy[e + 1] == '-';
    v = tiny ? 0.0 : HUGE_VAL;
  }
  value = negative ? -v : v;
  return i + static_cast<size_t>(r.ptr - first);
}

double ParseNumberOrZero(std::string_view text) {
  double v = 0;
  ParseNumberPrefix(text, v);
  return v;
}

bool ParseWholeNumber(std::string_view text, double& value) {
  value = 0;
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  double v = 0;
  if (ParseNumberPrefix(text, v) != text.size()) return false;
  value = v;
  return true;
}

void KeepCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace platform
