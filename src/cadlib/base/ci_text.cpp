#include "cadlib/base/ci_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/special_folders.h"
#include "platform/numbers.h"

namespace cadlib {

namespace {
std::string WithSeparator(std::string s, char sep) {
  for (char& c : s)
    if (c == '.') c = sep;
  return s;
}
// "1e+20" -> "1E20", "1e-05" -> "1E-5".
std::string DelphiExponent(const std::string& s) {
  std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e), ex = s.substr(e + 1);
  bool neg = !ex.empty() && ex[0] == '-';
  if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) ex.erase(0, 1);
  while (ex.size() > 1 && ex[0] == '0') ex.erase(0, 1);
  return mant + "E" + (neg ? "-" : "") + ex;
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
std::string LowerAscii(std::string s) {
  for (char& c : s) c = Lower(c);
  return s;
}
}  // namespace

std::string DoubleToStr(double value, char separator) {
  return WithSeparator(DelphiExponent(platform::FormatGeneral(value, 15)), separator);
}
std::string DoubleToStrF(double value, int digits, char separator) {
  if (!std::isfinite(value)) return DoubleToStr(value, separator);
  char buf[400];
  const std::string sci = platform::FormatScientific(value, 6);
  double rounded = platform::ParseNumberOrZero(sci);
  if (rounded != 0 && std::fabs(rounded) >= 1e7) {
    const std::string& s = sci;  // d.dddddde+XX
    std::size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    int ex = std::atoi(s.c_str() + e + 1);
    std::snprintf(buf, sizeof buf, "%sE%c%03d", mant.c_str(), ex < 0 ? '-' : '+', std::abs(ex));
    return WithSeparator(buf, separator);
  }
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  return WithSeparator(platform::FormatFixed(rounded, digits), separator);
}
std::string DoubleToStrFEx(double value, int digits, bool useCurrent) {
  return DoubleToStrF(value, digits, useCurrent ? GetDecimalSeparator() : ',');
}
std::string DoubleToStrVisualRound_(double value, int digits, char separator) {
  if (cnstVisualRound) return DoubleToStrF(value, digits, separator);
  return DoubleToStr(value, GetDecimalSeparator());
}
std::string AreaToStr(double value, int digits, char separator) {
  return DoubleToStrVisualRound_(value, digits > 0 ? digits - 1 : digits, separator);
}
std::string PerimetrToStr(double value, int digits, char separator) {
  return DoubleToStrVisualRound_(value, digits, separator);
}
std::string DoubleToStringWithPrecision(Extended value, int digits) {
  Extended scale = std::pow(10.0L, Extended(digits));
  Extended r = std::nearbyint(value * scale) / scale;  // halves to the even neighbour
  return WithSeparator(platform::FormatFixed(r, digits > 0 ? digits : 0), GetDecimalSeparator());
}
std::string FPointToStr(const TFPoint& p, char sep) {
  return DoubleToStr(p.X, sep) + "; " + DoubleToStr(p.Y, sep) + "; " + DoubleToStr(p.Z, sep);
}

namespace {
// Strict decimal reading: [blanks][sign]digits[mark digits][E[sign]digits][blanks].
// Returns the index of the first character not used.
std::size_t ScanNumber(const std::string& s, char mark, double& value) {
  std::string norm;
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') { norm += s[i++]; digits = true; }
  if (i < s.size() && s[i] == mark) {
    norm += '.';
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { norm += s[i++]; digits = true; }
  }
  if (!digits) { value = 0; return start; }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    std::string ex = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
    bool ed = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') { ex += s[j++]; ed = true; }
    if (ed) { norm += ex; i = j; }
  }
  value = platform::ParseNumberOrZero(norm);
  return i;
}
}  // namespace

double StrToDouble(const std::string& s, char separator) {
  double v = 0;
  std::size_t end = ScanNumber(s, separator, v);
  while (end < s.size() && s[end] == ' ') ++end;
  return end == s.size() && !s.empty() && std::isfinite(v) ? v : 0;
}
double StrToVal(const std::string& s, int& code) {
  if (s.empty()) return 0;
  double v = 0;
  std::size_t end = ScanNumber(s, '.', v);
  if (end == s.size() && std::isfinite(v)) {
    code = 0;
    return v;
  }
  code = int(end) + 1;
  return 0;
}
bool StrToFPoint(const std::string& s, TFPoint& p, char separator) {
  if (s.empty()) return false;
  p = {0, 0, 0};
  double* out[3] = {&p.X, &p.Y, &p.Z};
  std::size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    std::size_t semi = k < 2 ? s.find(cnstPointSeparator, start) : std::string::npos;
    std::string part = s.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    if (separator != '.')
      for (char& c : part)
        if (c == '.') c = separator;
    *out[k] = StrToDouble(part, separator);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return true;
}

int StringPos(const std::string& sub, const std::string& s, int start) {
  std::size_t zs = s.find('\0'), zsub = sub.find('\0');
  std::string a = zs == std::string::npos ? s : s.substr(0, zs);
  std::string b = zsub == std::string::npos ? sub : sub.substr(0, zsub);
  if (start <= 0 || start > int(a.size()) || b.empty()) return 0;
  std::size_t p = a.find(b, std::size_t(start - 1));
  return p == std::string::npos ? 0 : int(p) + 1;
}
int StringPosA(const std::string& sub, const std::string& s, int start) {
  if (sub.empty() || s.empty() || start <= 0) return 0;
  if (std::size_t(start - 1) + sub.size() > s.size()) return 0;
  std::size_t p = s.find(sub, std::size_t(start - 1));
  return p == std::string::npos ? 0 : int(p) + 1;
}
int StringPosNum(const std::string& sub, const std::string& s, int n, int start) {
  if (sub.empty() || s.empty() || n <= 0) return 0;
  if (SubStrCount(sub, s) < n) return 0;
  int pos = start - 1;
  for (int i = 0; i < n; ++i) {
    pos = StringPosA(sub, s, pos + 1);
    if (pos == 0) return 0;
  }
  return pos;
}
int SubStrCount(const std::string& sub, const std::string& s) {
  if (sub.empty()) return 0;
  int count = 0;
  for (std::size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) ++count;
  return count;
}
int StringScan(char c, const std::string& s, int start, bool backward) {
  if (backward) {
    if (start < 2 || start > int(s.size())) return 0;
    for (int i = start; i >= 1; --i)
      if (s[std::size_t(i - 1)] == c) return i;
    return 0;
  }
  if (start < 1) return 0;
  for (int i = start; i <= int(s.size()); ++i)
    if (s[std::size_t(i - 1)] == c) return i;
  return 0;
}
int IsHasSubstring(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos ? 0 : 1; }
int IndexOfStrings(const std::string& s, const std::vector<std::string>& array, TciStringMatch match) {
  for (std::size_t i = 0; i < array.size(); ++i) {
    int r = match ? match(s, array[i]) : s.compare(array[i]);
    if (r == 0) return int(i);
  }
  return -1;
}

bool StringReplace(std::string& s, const std::string& oldText, const std::string& newText) {
  if (s.empty() || oldText.empty()) return false;
  bool any = false;
  std::size_t p = 0;
  while ((p = s.find(oldText, p)) != std::string::npos) {
    s.replace(p, oldText.size(), newText);
    p += newText.size();
    any = true;
  }
  return any;
}
int ReplaceToPos(std::string& s, const std::string& oldText, const std::string& newText, int lastPos) {
  if (oldText.empty()) return 0;
  const std::string lo = LowerAscii(oldText);
  int n = 0;
  // A replacement that contains the searched text would be found again; the
  // count bound stops such a pair instead of looping.
  const std::size_t limit = s.size() + 1;
  for (std::size_t guard = 0; guard <= limit; ++guard) {
    std::size_t p = LowerAscii(s).find(lo);
    if (p == std::string::npos || int(p) + 1 > lastPos) break;
    s.replace(p, oldText.size(), newText);
    ++n;
  }
  return n;
}
void ReplaceEvenUnEven(std::string& s, const std::string& oldText, const std::string& odd, const std::string& even) {
  if (oldText.empty()) return;
  const std::string lo = LowerAscii(oldText);
  int k = 0;
  const std::size_t limit = s.size() + 1;
  for (std::size_t guard = 0; guard <= limit; ++guard) {
    std::size_t p = LowerAscii(s).find(lo);
    if (p == std::string::npos) break;
    ++k;
    s.replace(p, oldText.size(), k % 2 == 1 ? odd : even);
  }
}
std::string StringTrim(const std::string& s, char open, char close, bool inside) {
  std::size_t a = s.find(open);
  if (a == std::string::npos) return std::string();
  std::size_t b = s.rfind(close);
  if (b == std::string::npos || b <= a) return std::string();
  if (inside) return s.substr(a + 1, b - a - 1);
  return s.substr(0, a) + s.substr(b + 1);
}
std::string StringTrimLeftRight(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}
std::string StringTrimLeftRightInside(const std::string& s, bool spaces) {
  std::string t = StringTrimLeftRight(s), r;
  for (char c : t)
    if (c != '\r' && c != '\n' && !(spaces && c == ' ')) r += c;
  return r;
}
int DeleteEmptyStrings(TciStringList* list) {
  if (!list) return 0;
  int n = 0;
  for (int i = list->Count() - 1; i >= 0; --i)
    if (list->Get(i).empty()) {
      list->Delete(i);
      ++n;
    }
  return n;
}

std::string GetClassEntName(const TObject* obj, int n) {
  if (!obj) return std::string();
  std::string s = obj->ClassName();
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  if (s.rfind("TCI", 0) == 0) s.erase(0, std::min<std::size_t>(std::size_t(n < 0 ? 0 : n), s.size()));
  return s;
}
int GetLanguageId(const std::string& name) {
  static const char* const names[] = {"russian", "chinese", "japanese", "korean"};
  std::string l = LowerAscii(name);
  for (int i = 0; i < 4; ++i)
    if (l == names[i]) return i + 1;
  return 0;
}
std::string ExtractWebFileName(const std::string& path) {
  std::size_t p = path.find_last_of("/:");
  return p == std::string::npos ? path : path.substr(p + 1);
}
std::string GetTempDir() { return platform::TempFolderPath(); }

}  // namespace cadlib
