// What both roads of a foreign drawing share with the CAD panel's own
// readers: the pen of a true colour, the start of a single-line text, the
// plain lines of a multi-line text. Kept apart from the CAD library's
// import so that a reader of the panel takes only these, not the library's
// drawing code with them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "appstate/settings_state.h"
#include "cadlib/cad_library.h"
#include "files/cad_import.h"

namespace qz {

int RgbToColorIndex(std::uint32_t color, int autoPen) {
  struct Entry {
    int Pen;
    std::uint8_t R, G, B;
  };
  static const Entry kTable[] = {
      {0, 0, 0, 0},       {0, 128, 128, 128}, {1, 204, 0, 0},     {1, 255, 0, 0},
      {2, 0, 204, 0},     {2, 0, 255, 0},     {3, 0, 0, 255},     {4, 204, 204, 0},
      {4, 255, 255, 0},   {5, 204, 0, 204},   {5, 255, 0, 255},   {6, 0, 255, 191},
      {6, 0, 255, 255},   {7, 255, 255, 255}, {8, 204, 0, 153},   {9, 204, 153, 102},
      {10, 255, 127, 0},  {10, 255, 191, 0},  {11, 76, 153, 76},  {11, 0, 204, 102},
      {12, 0, 153, 153},  {12, 0, 153, 204},  {12, 0, 204, 204},  {12, 176, 196, 222},
      {12, 0, 127, 255},  {13, 153, 76, 76},  {13, 159, 127, 255}, {14, 132, 132, 132},
      {14, 192, 192, 192}, {15, 51, 51, 51}};
  const std::uint32_t c = color & 0xFFFFFF;
  for (const Entry& e : kTable)
    if (c == (std::uint32_t(e.R) | std::uint32_t(e.G) << 8 | std::uint32_t(e.B) << 16))
      return e.Pen;
  return autoPen;
}

int TrueColorPen(std::uint32_t color) {
  if (const int pen = RgbToColorIndex(color, -1); pen >= 0) return pen;
  auto part = [](std::uint32_t c, int shift) { return double((c >> shift) & 0xFF); };
  int best = 0;
  double bestDistance = HUGE_VAL;
  for (int pen = 0; pen < 16; ++pen) {
    const auto p = std::uint32_t(Settings().PenPalette[std::size_t(pen)]);
    double d = 0;
    for (int shift : {0, 8, 16}) d += (part(p, shift) - part(color, shift)) * (part(p, shift) - part(color, shift));
    if (d < bestDistance) best = pen, bestDistance = d;
  }
  return best;
}

PlacedTextStart PlaceTextStart(double x, double y, bool hasSecond, double x1, double y1, double rotation,
                               double height, int hAlign, int vAlign, std::size_t bytes) {
  PlacedTextStart r{x, y, rotation, height};
  if (!hasSecond || !std::isfinite(x1) || !std::isfinite(y1) || (hAlign == 0 && vAlign == 0)) return r;
  if (hAlign == 3 || hAlign == 5) {
    const double dx = x1 - x, dy = y1 - y, length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length)) return r;
    r.Angle = std::atan2(dy, dx);
    if (hAlign == 3 && bytes > 0) r.Height = length / (0.5 * double(bytes));
    return r;
  }
  const double width = 0.5 * height * double(bytes);
  double ox = 0, oy = 0;
  if (hAlign == 1 || hAlign == 4) ox = -width / 2;
  else if (hAlign == 2) ox = -width;
  if (hAlign == 4 || vAlign == 2) oy = -height / 2;
  else if (vAlign == 3) oy = -height;
  const double c = std::cos(rotation), s = std::sin(rotation);
  r.X = x1 + ox * c - oy * s;
  r.Y = y1 + ox * s + oy * c;
  return r;
}

std::vector<std::string> MTextPlainLines(const std::string& contents) {
  cadlib::TciMTextFormat base;
  base.Height = 1;
  std::vector<cadlib::TciMTextRun> runs = cadlib::TciMTextParser().Parse(contents, base);
  for (cadlib::TciMTextRun& r : runs)
    if (r.StackSeparator == '#') r.StackSeparator = '/';
    else if (r.StackSeparator == '^') r.StackSeparator = ' ';
  const std::string plain = cadlib::MTextPlainText(runs);
  std::vector<std::string> lines(1);
  for (char c : plain) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c == '\t' ? ' ' : c;
  }
  return lines;
}

// The lines lie 1/kFillLines of the fill's larger side apart, so that a
// fill as big as the window at the fit zoom is filled pixel by pixel; a
// fill that would take more than kFillSegments lines has them spread wider
// until it takes no more.
tgP2Array EvenOddFillLines(const std::vector<std::vector<std::pair<double, double>>>& loops) {
  constexpr int kFillLines = 1000;
  constexpr std::size_t kFillSegments = 50000;
  struct Vec {
    double X = 0, Y = 0;
  };
  struct Edge {
    Vec A, B;
  };
  std::vector<Edge> edges;
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (const auto& loop : loops) {
    for (std::size_t j = 0; j < loop.size(); ++j) {
      const Vec a{loop[j].first, loop[j].second}, b{loop[(j + 1) % loop.size()].first, loop[(j + 1) % loop.size()].second};  // closed
      if (!std::isfinite(a.X) || !std::isfinite(a.Y)) return {};
      x0 = std::min(x0, a.X), x1 = std::max(x1, a.X);
      y0 = std::min(y0, a.Y), y1 = std::max(y1, a.Y);
      if (a.Y != b.Y) edges.push_back({a, b});
    }
  }
  const double size = std::max(x1 - x0, y1 - y0);
  if (edges.empty() || !(size > 0) || !std::isfinite(size)) return {};
  double step = size / kFillLines;
  if (!(step > 0)) return {};
  // The first line at or above y, counted from half a step over the bottom.
  auto first = [&](double y) { return std::ceil((y - y0) / step - 0.5); };
  double crossings = 0;
  for (const Edge& e : edges)
    crossings += first(std::max(e.A.Y, e.B.Y)) - first(std::min(e.A.Y, e.B.Y));
  if (crossings / 2 > kFillSegments) step *= crossings / 2 / kFillSegments * 1.01;
  const auto lines = static_cast<std::size_t>(std::max(0.0, first(y1))) + 1;
  // The crossings of every line side by side in one list (counted first,
  // then placed): not a list per line, a thousand small blocks per fill.
  auto eachCrossing = [&](auto&& take) {
    for (const Edge& e : edges) {
      const double lo = std::min(e.A.Y, e.B.Y), hi = std::max(e.A.Y, e.B.Y);
      // Half open: a line through a shared corner meets one of its edges.
      for (double k = std::max(first(lo), 0.0), end = first(hi); k < end && k < double(lines); ++k)
        take(std::size_t(k), e);
    }
  };
  std::vector<std::size_t> from(lines + 1, 0);
  eachCrossing([&](std::size_t k, const Edge&) { ++from[k + 1]; });
  for (std::size_t k = 0; k < lines; ++k) from[k + 1] += from[k];
  std::vector<double> xs(from[lines]);
  std::vector<std::size_t> next(from.begin(), from.end() - 1);
  eachCrossing([&](std::size_t k, const Edge& e) {
    const double y = y0 + (double(k) + 0.5) * step;
    xs[next[k]++] = e.A.X + (y - e.A.Y) * (e.B.X - e.A.X) / (e.B.Y - e.A.Y);
  });
  tgP2Array fill;
  for (std::size_t k = 0; k < lines && fill.size() < kFillSegments; ++k) {
    double* const a = xs.data() + from[k];
    const std::size_t n = from[k + 1] - from[k];
    std::sort(a, a + n);
    const double y = y0 + (double(k) + 0.5) * step;
    for (std::size_t i = 0; i + 1 < n; i += 2)
      if (a[i + 1] > a[i]) fill.push_back({a[i], y, a[i + 1], y});
  }
  return fill;
}

tgP2Array SolidFillLines(const std::vector<std::pair<double, double>>& corners) {
  return EvenOddFillLines({corners});
}

}  // namespace qz
