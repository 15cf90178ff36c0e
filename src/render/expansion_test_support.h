#pragma once
// Shared fixture of the expansion tests: a headless drawing window with the
// default dimension sizes at scale 1, element records built in a line, and
// the display list written out as short texts with four decimals, so that
// a test states the expected entries the way a drawing shows them:
//   "L 0,1 0,12"            line
//   "C 0,0 5"               circle (centre, radius)
//   "A 0,0 10 0 1.5708"     arc (centre, radius, start, end)
//   "T11 0,10 2.5,9.5 2.5,10.5"  triangle (10 hollow, 11 filled), corners sorted
//   "D13 0,0 1"             disc (12 hollow, 13 filled)
//   "X 8,10.5 0 3.2 20"     text (position, angle, height, text) and " /" when slanted
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "render/dim_working_sizes.h"
#include "render/display_list.h"
#include "render/render_test_support.h"

namespace qz::testing {

inline std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

inline std::string Pt(double x, double y) { return Num(x) + "," + Num(y); }

inline std::string Describe(const tgDrawBuf& b) {
  const auto& d = b.D;
  switch (b.Kind) {
    case DB_LINE: return "L " + Pt(d[0], d[1]) + " " + Pt(d[2], d[3]);
    case DB_CIRCLE: return "C " + Pt(d[0], d[1]) + " " + Num(d[2]);
    case DB_ARC:
      return "A " + Pt(d[0], d[1]) + " " + Num(d[2]) + " " + Num(d[3]) + " " + Num(d[4]);
    case DB_HOLLOW_TRIANGLE:
    case DB_FILLED_TRIANGLE: {
      std::vector<std::string> c = {Pt(d[0], d[1]), Pt(d[2], d[3]), Pt(d[4], d[5])};
      std::sort(c.begin(), c.end());
      return "T" + std::to_string(b.Kind) + " " + c[0] + " " + c[1] + " " + c[2];
    }
    case DB_HOLLOW_DISC:
    case DB_FILLED_DISC:
      return "D" + std::to_string(b.Kind) + " " + Pt(d[0], d[1]) + " " + Num(d[2]);
    case DB_TEXT:
      return "X " + Pt(d[0], d[1]) + " " + Num(d[2]) + " " + Num(d[3]) + " " + b.Text +
             (b.Flag ? " /" : "");
    default: return "? " + std::to_string(b.Kind);
  }
}

/// A record of `kind` whose body doubles are `values` (in order from the
/// body's start) and whose flag bytes, at `flagOffset` bytes into the body,
/// are `flags`.
inline tgDrawBase Record(int kind, std::vector<double> values, int flagOffset,
                         std::vector<int> flags) {
  tgDrawBase e{};
  e.Kind = static_cast<std::uint8_t>(kind);
  e.Str1 = e.Str2 = e.Str3 = -1;
  for (std::size_t i = 0; i < values.size(); ++i) e.D[i] = values[i];
  for (std::size_t i = 0; i < flags.size(); ++i)
    e.Body[static_cast<std::size_t>(flagOffset) + i] = static_cast<std::uint8_t>(flags[i]);
  return e;
}

class ExpansionTest : public RenderTest {
 protected:
  ExpansionTest() { ScaleDimSettings(window, 1.0); }

  /// The display list as texts, in order.
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int i = 0; i < DrawBufCount(window); ++i) out.push_back(Describe(DrawBufEntry(window, i)));
    return out;
  }
  /// Only the entries that start with `prefix` ("L", "X", "T11", ...).
  std::vector<std::string> EntriesOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : Entries())
      if (e.rfind(prefix + " ", 0) == 0) out.push_back(e);
    return out;
  }
};

}  // namespace qz::testing
