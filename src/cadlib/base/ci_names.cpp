#include "cadlib/base/ci_names.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <algorithm>

#include "cadlib/base/ci_text.h"
#include "platform/text_cp932.h"

namespace cadlib {

namespace {
const char kForbidden[] = "\"*,/:;<=>?\\`|";

bool IsForbidden(char c) { return c != '\0' && std::strchr(kForbidden, c) != nullptr; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

/// Byte positions where a character starts, walked on CP932 boundaries.
template <class F>
void ForEachChar(const std::string& s, F f) {
  for (std::size_t i = 0; i < s.size();) {
    bool wide = platform::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size();
    f(i, wide);
    i += wide ? 2 : 1;
  }
}
}  // namespace

TSysCharSet MakeCharSet(const std::string& chars) {
  TSysCharSet set;
  for (unsigned char c : chars) set.set(c);
  return set;
}

bool CharInSet(char c, const TSysCharSet& set) { return set.test(static_cast<unsigned char>(c)); }
bool CharInSet(char16_t w, const TSysCharSet& set) { return w <= 255 && set.test(w); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsDigit(char16_t w) { return w >= u'0' && w <= u'9'; }

bool IsNameCorrect(const std::string& name) {
  if (name.empty() || name.size() > 255) return false;
  bool ok = true;
  ForEachChar(name, [&](std::size_t i, bool wide) {
    if (!wide && IsForbidden(name[i])) ok = false;
  });
  return ok;
}

std::string GetNameCorrect(const std::string& name) {
  std::string out;
  ForEachChar(name, [&](std::size_t i, bool wide) {
    std::size_t n = wide ? 2 : 1;
    if (out.size() + n > 255) return;
    if (!wide && IsForbidden(name[i]))
      out += '_';
    else
      out.append(name, i, n);
  });
  return out.size() > 255 ? out.substr(0, 255) : out;
}

bool IsXRefInName(const std::string& name) {
  bool found = false;
  ForEachChar(name, [&](std::size_t i, bool wide) {
    if (!wide && name[i] == '|') found = true;
  });
  return found;
}

std::string AddLastSlash(const std::string& path, const std::string& slash) {
  if (path.empty() || slash.empty()) return path;
  if (path.size() >= slash.size() && path.compare(path.size() - slash.size(), slash.size(), slash) == 0) {
    // A one-byte slash that is the second byte of a double-byte character
    // is no slash.
    bool trail = false;
    if (slash.size() == 1)
      ForEachChar(path, [&](std::size_t i, bool wide) {
        if (wide && i + 1 == path.size() - 1) trail = true;
      });
    if (!trail) return path;
  }
  return path + slash;
}

std::string ClearBrackets(const std::string& s) {
  if (s.size() > 1 && s.front() == '(' && s.back() == ')') {
    std::string inner = s.substr(1, s.size() - 2);
    std::size_t a = inner.find_first_not_of(' '), b = inner.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : inner.substr(a, b - a + 1);
  }
  return s;
}

void ReplaceAnsi(std::string& s, const std::string& oldText, const std::string& newText) {
  if (oldText.empty()) return;
  std::string lowOld = oldText;
  for (char& c : lowOld) c = LowerAscii(c);
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    bool match = i + lowOld.size() <= s.size();
    for (std::size_t k = 0; match && k < lowOld.size(); ++k)
      if (LowerAscii(s[i + k]) != lowOld[k]) match = false;
    if (match) {
      out += newText;
      i += lowOld.size();
    } else {
      out += s[i++];
    }
  }
  s = out;
}

void ReplaceChar(std::string& s, char oldChar, char newChar) {
  for (char& c : s)
    if (c == oldChar) c = newChar;
}

const uint8_t* StrPosLen(const uint8_t* buffer, const uint8_t* pattern, std::size_t bufferLength,
                         std::size_t& offset, std::size_t patternLength) {
  if (!buffer || !pattern || bufferLength < patternLength) return nullptr;
  for (std::size_t i = 0; i + patternLength <= bufferLength; ++i) {
    if (std::memcmp(buffer + i, pattern, patternLength) == 0) {
      offset = i;
      return buffer + i;
    }
  }
  return nullptr;
}

std::string GetFileNameByParam(const std::string& delimiters, const std::string& path) {
  std::size_t p = path.find_last_of(delimiters);
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string GetFileExtByParam(const std::string& delimiters, const std::string& path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::size_t d = path.find_last_of(delimiters);
  if (d != std::string::npos && d > dot) return std::string();
  return path.substr(dot);
}

int64_t StringHexToIntDef(const std::string& s, int32_t def) {
  if (s.empty() || s.size() > 16) return def;
  uint64_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return def;
    v = v << 4 | uint64_t(d);
  }
  return int64_t(v);
}

Extended ConvToFloatDef(const std::string& s, Extended def) {
  int code = 0;
  double v = StrToVal(s, code);
  if (!s.empty() && code == 0) return v;
  if (code <= 1) return def;
  int code2 = 0;
  double v2 = StrToVal(s.substr(0, std::size_t(code - 1)), code2);
  if (code2 != 0 && v2 == 0) return def;
  return v2;
}

double StrToDoubleEx(const std::string& s, bool useLocaleSeparator) {
  return StrToDouble(s, useLocaleSeparator ? GetDecimalSeparator() : ',');
}

std::string ciFloatToStr(double x) { return DoubleToStr(x, GetDecimalSeparator()); }

double ciStrToFloat(const std::string& s) { return StrToDouble(s, GetDecimalSeparator()); }

int BoolToBit(bool b) { return b ? 1 : 0; }

std::string TableIndexToStringCol(int n) {
  std::string s;
  while (n > 0) {
    --n;
    s.insert(s.begin(), char('A' + n % 26));
    n /= 26;
  }
  return s;
}

int TableCellStringToCol(const std::string& s, std::string& rest) {
  std::size_t i = 0;
  int64_t col = 0;
  while (i < s.size() && s[i] >= 'A' && s[i] <= 'Z') {
    col = col * 26 + (s[i] - 'A' + 1);
    if (col > INT_MAX) col = INT_MAX;  // far beyond any table
    ++i;
  }
  rest = s.substr(i);
  return i == 0 ? 1 : int(col);
}

uint32_t ParseTableCellString(const std::string& s, int& column, int& row) {
  std::string rest;
  column = TableCellStringToCol(s, rest);
  std::size_t letters = s.size() - rest.size();
  // Decimal integer: blanks, a sign, digits; the error is the 1-based
  // position of the first character that does not fit.
  row = 0;
  std::size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  bool neg = false;
  if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) neg = rest[i++] == '-';
  std::size_t digits = i;
  int64_t v = 0;
  while (i < rest.size() && IsDigit(rest[i]) && v <= INT_MAX) v = v * 10 + (rest[i++] - '0');
  uint32_t error = 0;
  if (i < rest.size() || i == digits || v > INT_MAX)
    error = uint32_t(std::min<std::size_t>(i + 1, 0xFFFF));
  else
    row = int(neg ? -v : v);
  return uint32_t(std::min<std::size_t>(letters, 0xFFFF)) << 16 | error;
}

const char sBinToHex[17] = "0123456789ABCDEF";

namespace {
std::vector<std::string>& Table() {
  static std::vector<std::string> table;
  return table;
}
}  // namespace

void InitByteBinToHex() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& t = Table();
    t.reserve(256);
    for (int i = 0; i < 256; ++i) t.push_back(std::string{sBinToHex[i >> 4], sBinToHex[i & 15]});
  });
}

const std::vector<std::string>& ByteBinToHex() {
  InitByteBinToHex();
  return Table();
}

}  // namespace cadlib
