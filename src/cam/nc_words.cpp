#include "cam/nc_words.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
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

double NcUnit(const NcNumberFormat& format) {
  if (!format.DecimalPoint) return 0.001;
  int digits = format.Digits == 0 ? 3 : format.Digits;
  if (digits < 2 || digits > 4) digits = 3;
  return digits == 2 ? 0.01 : digits == 3 ? 0.001 : 0.0001;
}

namespace {

// A number as its printed text gives it back.
double Printed(double value, const NcNumberFormat& format) {
  const double v = std::strtod(FormatNcNumber(value, format).c_str(), nullptr);
  return format.DecimalPoint ? v : v / 1000.0;
}

}  // namespace

NcArcPrint PrintedArc(double fromX, double fromY, double x, double y, double cx, double cy, bool ccw,
                      double extent, const NcSettings& nc) {
  constexpr double kPi = 3.141592653589793, kTwoPi = 2 * kPi;
  const NcNumberFormat& f = nc.Format;
  const double tol = std::max(NcUnit(f), 0.001) * (1 + 1e-9);
  const double sx = Printed(fromX - nc.OriginX, f), sy = Printed(fromY - nc.OriginY, f);
  const double ex = Printed(x - nc.OriginX, f), ey = Printed(y - nc.OriginY, f);
  const bool samePrint = FormatNcNumber(fromX - nc.OriginX, f) == FormatNcNumber(x - nc.OriginX, f) &&
                         FormatNcNumber(fromY - nc.OriginY, f) == FormatNcNumber(y - nc.OriginY, f);
  const NcArcPrint straight = samePrint ? NcArcPrint::kNothing : NcArcPrint::kLine;
  // A radius below the last digit: round a point.
  if (!(std::hypot(cx - fromX, cy - fromY) >= tol)) return straight;
  const double i = Printed(cx - fromX, f), j = Printed(cy - fromY, f);
  if (!(std::hypot(i, j) >= tol)) return straight;
  if (std::fabs(ex - sx) <= tol && std::fabs(ey - sy) <= tol)
    return extent > kPi ? NcArcPrint::kWholeCircle : straight;
  // The turn a control reads from the printed words (the same angle again
  // is a whole turn): far from the arc's own, the arc is too small for
  // the digits to say which way it goes.
  const double a0 = std::atan2(-j, -i), a1 = std::atan2(ey - (sy + j), ex - (sx + i));
  double turn = std::fmod(ccw ? a1 - a0 : a0 - a1, kTwoPi);
  if (turn <= 0) turn += kTwoPi;
  return std::fabs(turn - extent) > kPi / 2 ? straight : NcArcPrint::kArc;
}

}  // namespace qz
