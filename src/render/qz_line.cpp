#include "render/qz_line.h"

#include <cmath>

namespace qz {

namespace {
int Round(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

TQZLine::TQZLine() {
  PatternCount = 2;
  Pattern[1] = 20;
  Pattern[2] = 20;
  PatternLength = 40;
  SetPenWidth(1);
}

void TQZLine::SetLineStyle(int style) {
  LineStyle = static_cast<std::uint8_t>(style);
  const float f = Canvas ? static_cast<float>(Canvas->PixelsPerInch()) / 100.0f : 0.96f;
  const auto& u = DashUnits;
  auto build = [&](std::initializer_list<int> idx) {
    int k = 1;
    for (int i : idx) Pattern[k++] = static_cast<std::int32_t>(std::lround(static_cast<float>(u[i]) * f));
    PatternCount = static_cast<std::int32_t>(idx.size());
  };
  switch (style) {
    case 2: build({2, 3}); break;
    case 3: build({0, 1}); break;
    case 4: build({4, 5, 6, 5}); break;
    case 5: build({7, 8, 9, 8, 9, 8}); break;
    case 6: build({10, 11, 12, 11, 12, 11, 12, 11}); break;
    default: break;
  }
  PatternLength = 0;
  for (int k = 1; k <= PatternCount; ++k) PatternLength += Pattern[k];
}

void TQZLine::MoveTo(int x, int y) {
  if (Canvas) {
    Canvas->MoveTo(x, y);
    Canvas->Pen.Style = platform::TPenStyle::psSolid;
    Canvas->Pen.Width = PenWidth;
  }
  PatternIndex = 1;
  PatternPos = 1;
}

// Pen down for odd elements (dashes, dots), up for even ones (gaps).
void TQZLine::Go(double x, double y, int k) {
  if (k % 2 == 1)
    Canvas->LineTo(Round(x), Round(y));
  else
    Canvas->MoveTo(Round(x), Round(y));
}

void TQZLine::LineTo(int x, int y) {
  if (!Canvas) return;
  if (LineStyle == 1) {
    Canvas->LineTo(x, y);
    return;
  }
  const platform::TPoint pen = Canvas->PenPos();
  double px = pen.x, py = pen.y;
  double len = std::hypot(x - px, y - py);
  if (len == 0.0) return;
  // A pattern of no length (all units 0) cannot advance: draw straight.
  if (PatternLength <= 0 || PatternCount <= 0) {
    Canvas->LineTo(x, y);
    return;
  }
  const double ux = (x - px) / len, uy = (y - py) / len;
  if ((PatternIndex > 1 || PatternPos > 1) && PatternIndex <= PatternCount) {
    for (int k = PatternIndex; k <= PatternCount; ++k) {
      const double r = Pattern[k] - PatternPos + 1;
      if (r > len) {
        Go(x, y, k);
        PatternPos += Round(len);
        PatternIndex = k;
        return;
      }
      px += r * ux;
      py += r * uy;
      Go(px, py, k);
      len -= r;
      PatternPos = 1;
    }
  }
  std::array<double, 9> dx{}, dy{};
  for (int k = 1; k <= PatternCount; ++k) {
    dx[k] = Pattern[k] * ux;
    dy[k] = Pattern[k] * uy;
  }
  const auto n = static_cast<long long>(len / PatternLength);
  for (long long p = 0; p < n; ++p) {
    for (int k = 1; k <= PatternCount; ++k) {
      px += dx[k];
      py += dy[k];
      Go(px, py, k);
    }
  }
  len -= static_cast<double>(PatternLength) * static_cast<double>(n);
  for (int k = 1; k <= PatternCount; ++k) {
    if (Pattern[k] > len) {
      Go(x, y, k);
      PatternPos = Round(len) + 1;
      PatternIndex = k;
      return;
    }
    px += dx[k];
    py += dy[k];
    Go(px, py, k);
    len -= Pattern[k];
  }
  PatternPos = 1;
  PatternIndex = 1;
}

}  // namespace qz
