#include "cam/nc_words.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qz {

std::string FormatNcNumber(double value, const NcNumberFormat& format) {
  char buf[64];
  if (format.DecimalPoint) {
    int digits = format.Digits == 0 ? 3 : format.Digits;
    if (digits < 2 || digits > 4) digits = 3;
    // Locale-free: the decimal point is always ".".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
    std::string s(buf, r.ptr);
    while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    if (s == "-0.0") s = "0.0";
    return s;
  }
  const double t = value * 1000.0;
  const long long n = static_cast<long long>(t < 0 ? -std::floor(-t + 0.5) : std::floor(t + 0.5));
  return std::to_string(n);
}

std::string FormatNcNumber(double value) { return FormatNcNumber(value, CamJob().Format); }

std::string NcWordX(double v) { return "X" + FormatNcNumber(v - CamJob().OriginX); }
std::string NcWordY(double v) { return "Y" + FormatNcNumber(v - CamJob().OriginY); }
std::string NcWordZ(double v) { return "Z" + FormatNcNumber(v); }
std::string NcWordI(double v) { return "I" + FormatNcNumber(v); }
std::string NcWordJ(double v) { return "J" + FormatNcNumber(v); }
std::string NcWordR(double v) { return "R" + FormatNcNumber(v); }

std::string NcWordInt(const char* prefix, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2d", n);
  return prefix + std::string(buf);
}

std::string NcMCodes(int m1, int m2) {
  std::string s;
  if (m1 != 0) s += NcWordInt("M", m1);
  if (m2 != 0) s += NcWordInt("M", m2);
  return s;
}

std::string NcRapidCode(bool workNoOut) {
  if (!workNoOut) return "G00";
  return "G" + std::to_string(CamJob().CurrentWorkOffset) + "G00";
}

}  // namespace qz
