#include "commands/tools/stroke_font.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "appstate/text_utils.h"
#include "files/cadpanel/cad_panel.h"

namespace qz {

// The generated table (data/StrokeFont/stroke_font_data.cpp).
extern const std::uint32_t kStrokeFontOffsets[kStrokeFontIndexCount];
extern const std::uint8_t kStrokeFontGlyphs[];
extern const std::size_t kStrokeFontGlyphBytes;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// The layouts read at most this many bytes of the text.
constexpr std::size_t kTextLimit = 1023;

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

// Draws glyphs one after another; the previous point carries over from
// glyph to glyph.
class GlyphPen {
 public:
  GlyphPen(TCADPanel& panel, const StrokeFontTable& font, const StrokeCharShape& shape)
      : panel_(panel), font_(font), width_(shape.Width), height_(shape.Height) {
    const double s = std::min(std::fabs(shape.SlantDegrees), 10.0);
    tanSlant_ = s > 0 ? std::tan(s * kDeg) : 0.0;
  }
  void Draw(int code, double ox, double oy, double phi) {
    if (!StrokeCodeDrawable(code)) return;
    const double c = std::cos(phi), s = std::sin(phi);
    for (const StrokePoint& p : StrokeGlyphPoints(font_, StrokeGlyphIndex(code))) {
      double u = p.X * width_ / 100.0;
      const double v = p.Y * height_ / 100.0;
      u += v * tanSlant_;
      const double x = ox + u * c - v * s, y = oy + u * s + v * c;
      if (!p.Move) panel_.AddLine(0, 1, px_, py_, x, y, 0, kStrokeLayer);
      px_ = x;
      py_ = y;
    }
  }

 private:
  TCADPanel& panel_;
  const StrokeFontTable& font_;
  double width_, height_, tanSlant_ = 0;
  double px_ = 0, py_ = 0;
};

std::string_view Limited(std::string_view text) {
  if (text.size() <= kTextLimit) return text;
  // Cut before a double-byte character the limit would split.
  std::size_t i = 0;
  while (i < kTextLimit) i += IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
  return text.substr(0, i > kTextLimit ? i - 2 : i);
}

}  // namespace

const StrokeFontTable& BuiltInStrokeFont() {
  static const StrokeFontTable font{kStrokeFontOffsets, kStrokeFontGlyphs, kStrokeFontGlyphBytes};
  return font;
}

int StrokeGlyphIndex(int code) { return (code > 0xA000 ? code - 0x4000 : code) - 0x813F; }

bool StrokeCodeDrawable(int code) {
  const int t = code & 0xFF;
  if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
  return (code >= 0x8140 && code <= 0x889E) || (code >= 0x889F && code <= 0x9872) ||
         (code >= 0x989F && code <= 0x9FFC) || (code >= 0xE040 && code <= 0xEA9E);
}

std::vector<StrokePoint> StrokeGlyphPoints(const StrokeFontTable& font, int index) {
  std::vector<StrokePoint> pts;
  if (index < 0 || index >= kStrokeFontIndexCount || !font.Offsets) return pts;
  for (std::size_t o = font.Offsets[index]; o + 1 < font.GlyphBytes; o += 2) {
    const std::uint8_t a = font.Glyphs[o], b = font.Glyphs[o + 1];
    pts.push_back({a & 0x7F, b & 0x7F, (b & 0x80) != 0});
    if (a & 0x80) break;
  }
  return pts;
}

std::vector<int> StrokeTextCodes(std::string_view text) {
  std::vector<int> codes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLead(b)) {
      if (i + 1 >= text.size()) break;
      codes.push_back(b * 256 + static_cast<unsigned char>(text[++i]));
    } else {
      codes.push_back(HalfToFullWidthChar(b));
    }
  }
  return codes;
}

void LayoutStrokeTextOnLine(TCADPanel& panel, const StrokeFontTable& font, std::string_view text,
                            const StrokeCharShape& shape, double angleDegrees, double pitch) {
  const double a = angleDegrees * kDeg;
  GlyphPen pen(panel, font, shape);
  double ox = 0, oy = 0;
  for (int code : StrokeTextCodes(Limited(text))) {
    pen.Draw(code, ox, oy, a);
    ox += pitch * std::cos(a);
    oy += pitch * std::sin(a);
  }
}

bool LayoutStrokeTextOnArc(TCADPanel& panel, const StrokeFontTable& font, std::string_view text,
                           const StrokeCharShape& shape, double radius, double startDegrees,
                           double endDegrees, bool inner) {
  const std::string wide = HalfToFullWidth(Limited(text));
  const int n = static_cast<int>(wide.size() / 2) - 1;
  if (n < 1) return false;
  const double a0 = startDegrees * kDeg, a1 = endDegrees * kDeg;
  const double d = (a1 - a0) / n;
  GlyphPen pen(panel, font, shape);
  double theta = inner ? a0 : a1;
  for (int code : StrokeTextCodes(wide)) {
    const double ox = radius * std::cos(theta), oy = radius * std::sin(theta);
    if (inner) {
      pen.Draw(code, ox, oy, theta + std::numbers::pi / 2);
      theta += d;
    } else {
      pen.Draw(code, ox, oy, theta - std::numbers::pi / 2);
      theta -= d;
    }
  }
  return true;
}

}  // namespace qz
