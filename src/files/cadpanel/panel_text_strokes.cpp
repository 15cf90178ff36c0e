#include "files/cadpanel/panel_text_strokes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "files/cadpanel/cad_panel.h"
#include "platform/glyph_outline.h"

namespace qz {

namespace {

std::int32_t Unit(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

class StrokeSink {
 public:
  StrokeSink(TStrokeCollection& out, int contour) : out_(out), contour_(contour) {}
  void From(const platform::OutlinePoint& p) { cur_ = p; }
  void To(const platform::OutlinePoint& p) {
    if (!(p == cur_))
      out_.Items.push_back({contour_, Unit(cur_.x), Unit(cur_.y), Unit(p.x), Unit(p.y)});
    cur_ = p;
  }
  const platform::OutlinePoint& Current() const { return cur_; }

 private:
  TStrokeCollection& out_;
  int contour_;
  platform::OutlinePoint cur_;
};

// The parameters t = step, 2 step, ... up to 1 (one near 1 becomes 1).
template <class F>
void Chords(int precision, F&& at) {
  const double step = 1.0 / precision;
  for (int k = 1; k <= precision; ++k) at(k * step > 1.0 - step / 2 ? 1.0 : k * step);
}

}  // namespace

TStrokeRect TStrokeCollection::BoundingRect() const {
  if (Items.empty()) return {};
  TStrokeRect r{Items[0].X1, Items[0].Y1, Items[0].X1, Items[0].Y1};
  for (const TStroke& s : Items) {
    r.Left = std::min({r.Left, s.X1, s.X2});
    r.Right = std::max({r.Right, s.X1, s.X2});
    r.Top = std::min({r.Top, s.Y1, s.Y2});
    r.Bottom = std::max({r.Bottom, s.Y1, s.Y2});
  }
  return r;
}

TStrokeCollection OutlineToStrokes(const platform::GlyphOutline& outline, int precision) {
  precision = std::clamp(precision, 1, 10);
  TStrokeCollection out;
  int contour = 0;
  for (const platform::OutlineContour& c : outline.contours) {
    StrokeSink sink(out, contour++);
    sink.From(c.start);
    for (const platform::OutlinePiece& p : c.pieces) {
      const platform::OutlinePoint p0 = sink.Current();
      switch (p.kind) {
        case platform::OutlinePieceKind::Line:
          sink.To(p.to);
          break;
        case platform::OutlinePieceKind::Quadratic:
          // B(t) = P0 + t^2 (P0 - 2 P1 + P2) + t (2 P1 - 2 P0)
          Chords(precision, [&](double t) {
            sink.To({p0.x + t * t * (p0.x - 2 * p.c1.x + p.to.x) + t * (2 * p.c1.x - 2 * p0.x),
                     p0.y + t * t * (p0.y - 2 * p.c1.y + p.to.y) + t * (2 * p.c1.y - 2 * p0.y)});
          });
          break;
        case platform::OutlinePieceKind::Cubic:
          Chords(precision, [&](double t) {
            const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
            sink.To({a * p0.x + b * p.c1.x + cc * p.c2.x + d * p.to.x,
                     a * p0.y + b * p.c1.y + cc * p.c2.y + d * p.to.y});
          });
          break;
      }
    }
    sink.To(c.start);
  }
  return out;
}

std::optional<TStrokeCollection> GlyphToStrokes(const platform::OutlineFont& font, char32_t code,
                                                int precision) {
  const platform::GlyphOutline g = font.Outline(code, kGlyphEm);
  if (!g.found || g.contours.empty()) return std::nullopt;
  TStrokeCollection s = OutlineToStrokes(g, precision);
  if (s.Items.empty()) return std::nullopt;
  return s;
}

int TextToStrokes(TCADPanel& panel, const TPanelTrueType& tt, std::u16string_view text) {
  const std::unique_ptr<platform::OutlineFont> font = platform::OutlineFont::OpenByName(tt.TTFont.Name);
  if (!font) return 0;
  const double xf = tt.TTXfac() / 100.0, yf = tt.TTYfac() / 100.0, pitch = tt.TTInterval() / 100.0;
  double x = 0;
  int converted = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    // A surrogate pair is one character.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    const std::optional<TStrokeCollection> strokes = GlyphToStrokes(*font, code, tt.Precision());
    if (!strokes) {
      // A blank has a glyph without an outline: it advances by its advance
      // width. A character the font lacks ends the text.
      const platform::GlyphOutline g = font->Outline(code, kGlyphEm);
      if (!g.found || !g.contours.empty()) break;
      x += pitch * xf * Unit(g.advance) / 10.0;
      ++converted;
      continue;
    }
    const TStrokeRect r = strokes->BoundingRect();
    for (const TStroke& s : strokes->Items)
      panel.AddLine(0, 1, x + s.X1 / 10.0 * xf, s.Y1 / 10.0 * yf, x + s.X2 / 10.0 * xf, s.Y2 / 10.0 * yf, 0, "0");
    x += pitch * xf * (r.Right - r.Left) / 10.0;
    ++converted;
  }
  return converted;
}

}  // namespace qz
