#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

int TFont::Size() const {
  // Em height in pixels at 96 per inch to points, rounded as MulDiv does.
  const int em = std::abs(Height == 0 ? 16 : Height);
  return (em * 72 + 48) / 96;
}

void TFont::SetSize(int points) {
  const int p = std::abs(points);
  Height = -((p * 96 + 36) / 72);
}

std::string_view PenStyleName(TPenStyle s) {
  switch (s) {
    case TPenStyle::psSolid: return "solid";
    case TPenStyle::psDash: return "dash";
    case TPenStyle::psDot: return "dot";
    case TPenStyle::psDashDot: return "dash-dot";
    case TPenStyle::psDashDotDot: return "dash-dot-dot";
    case TPenStyle::psClear: return "clear";
  }
  return "solid";
}

std::string_view PenModeName(TPenMode m) {
  switch (m) {
    case TPenMode::pmCopy: return "copy";
    case TPenMode::pmXor: return "XOR";
    case TPenMode::pmNotXor: return "NOT XOR";
  }
  return "copy";
}

void Canvas::TextOuts(std::span<const TPoint> points, std::span<const std::string_view> texts) {
  const std::size_t n = std::min(points.size(), texts.size());
  for (std::size_t i = 0; i < n; ++i) TextOut(points[i].x, points[i].y, texts[i]);
}

}  // namespace platform
