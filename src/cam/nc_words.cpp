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

std::string NcWordX(double v, const NcSettings& nc) { return "X" + FormatNcNumber(v - nc.OriginX, nc.Format); }
std::string NcWordY(double v, const NcSettings& nc) { return "Y" + FormatNcNumber(v - nc.OriginY, nc.Format); }
std::string NcWordZ(double v, const NcSettings& nc) { return "Z" + FormatNcNumber(v, nc.Format); }
std::string NcWordI(double v, const NcSettings& nc) { return "I" + FormatNcNumber(v, nc.Format); }
std::string NcWordJ(double v, const NcSettings& nc) { return "J" + FormatNcNumber(v, nc.Format); }
std::string NcWordR(double v, const NcSettings& nc) { return "R" + FormatNcNumber(v, nc.Format); }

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

std::string NcRapidCode(bool workNoOut, const NcSettings& nc) {
  if (!workNoOut) return "G00";
  return "G" + std::to_string(nc.WorkOffset) + "G00";
}

}  // namespace qz
