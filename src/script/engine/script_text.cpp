#include "script/engine/script_text.h"

#include <charconv>
#include <cmath>

namespace qz::script {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool StrToIntStrict(std::string_view s, std::int32_t& out) {
  s = TrimBlanks(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  if (base == 16) {
    if (v > 0xFFFFFFFFull) return false;
    std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    out = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(n)) : n;
    return true;
  }
  if (v > (negative ? 2147483648ull : 2147483647ull)) return false;
  out = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
  return true;
}

bool StrToFloatStrict(std::string_view s, long double& out) {
  s = TrimBlanks(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  long double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

std::string FloatToStrGeneral(long double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  if (x == 0) return "0";
  // 15 significant digits, then fixed notation for decimal exponents -5..14,
  // scientific ("1E20", "1.5E-7") otherwise.
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  if (ec != std::errc()) return "0";
  std::string_view sci(buf, static_cast<std::size_t>(p - buf));
  std::string sign;
  if (!sci.empty() && sci[0] == '-') {
    sign = "-";
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exp10 = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  if (exp10 >= -5 && exp10 < 15) {
    if (exp10 >= 0) {
      const std::size_t intLen = static_cast<std::size_t>(exp10) + 1;
      if (digits.size() <= intLen) {
        out = digits + std::string(intLen - digits.size(), '0');
      } else {
        out = digits.substr(0, intLen) + "." + digits.substr(intLen);
      }
    } else {
      out = "0." + std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
    }
  } else {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exp10);
  }
  return sign + out;
}

std::string CopyText(const std::string& s, std::int32_t index, std::int32_t count) {
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<std::size_t>(index) > s.size()) return std::string();
  return s.substr(static_cast<std::size_t>(index) - 1, static_cast<std::size_t>(count));
}

void DeleteText(std::string& s, std::int32_t index, std::int32_t count) {
  if (index < 1 || count <= 0 || static_cast<std::size_t>(index) > s.size()) return;
  s.erase(static_cast<std::size_t>(index) - 1, static_cast<std::size_t>(count));
}

void InsertText(const std::string& add, std::string& s, std::int32_t index) {
  if (index < 1) index = 1;
  const std::size_t at = static_cast<std::size_t>(index) - 1 > s.size() ? s.size() : static_cast<std::size_t>(index) - 1;
  s.insert(at, add);
}

}  // namespace qz::script
