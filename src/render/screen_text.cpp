#include "render/screen_text.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/text_cp932.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/view_transform.h"
#include "appstate/settings_state.h"

namespace qz {

namespace {

double HalfAway(double v) { return v >= 0 ? v + 0.5 : v - 0.5; }
int Round2(double v) { return Trunc(HalfAway(v)); }

// The fixed-pitch walk takes a byte from 0x81 to 0x9F or from 0xE0 to 0xFF
// as the first of a double-byte cell: the bytes the code page leaves
// unassigned at its top (0xFD to 0xFF) take the byte after them along.
constexpr bool StartsWideCell(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

// Glyph heights outside this range, in pixels, show the outline box.
constexpr double kMinGlyphHeight = 4;
constexpr double kMaxGlyphHeight = 1000;
// Width of one text byte in units of the text height, for layout.
constexpr double kByteWidth = 0.5;
// Pitch of a single-byte character of a text of 7 bytes or more, in pixels
// per (dimension scale x size x zoom).
constexpr double kCharPitch = 1.79;
constexpr std::size_t kPerCharFrom = 7;

double PageDimScale(const TMDIChild& w) {
  if (w.CurrentPage >= 0 && w.CurrentPage < static_cast<int>(w.Pages.size()))
    return w.Pages[static_cast<std::size_t>(w.CurrentPage)].DimScale;
  return 1.0;
}

const std::string& SettingsFont() {
  if (!Settings().BaseFontName.empty()) return Settings().BaseFontName;
  static const std::string fallback = platform::Jp("ＭＳ ゴシック");
  return fallback;
}

// Cosine and sine of a text angle and of the angle a quarter turn on. Texts
// of a drawing mostly share a few angles, so the last one is remembered.
struct AngleTurns {
  double angle = 0;
  double ca = 1, sa = 0;  // cos a, sin a
  double cq = 0, sq = 1;  // cos (a + pi/2), sin (a + pi/2)
};

const AngleTurns& TurnsOf(double a) {
  thread_local AngleTurns last = [] {
    AngleTurns t;
    t.cq = std::cos(kHalfPi);
    t.sq = std::sin(kHalfPi);
    return t;
  }();
  if (!(a == last.angle) || std::signbit(a) != std::signbit(last.angle)) {
    last.angle = a;
    last.ca = std::cos(a);
    last.sa = std::sin(a);
    last.cq = std::cos(a + kHalfPi);
    last.sq = std::sin(a + kHalfPi);
  }
  return last;
}

bool IsXor(const platform::Canvas& c) { return c.Pen.Mode == platform::TPenMode::pmNotXor; }

// Font request of a screen text.
void SetFont(platform::Canvas& c, int height, int escapement, bool italic, std::string_view name) {
  if (c.Font.Name != name) c.Font.Name.assign(name);
  c.Font.Height = height;
  c.Font.Escapement = escapement;
  c.Font.Italic = italic;
  c.Font.Bold = false;
  c.Font.Underline = false;
  c.Font.StrikeOut = false;
  c.Font.Charset = platform::SHIFTJIS_CHARSET;
  c.Font.FixedPitch = true;
}

// Font colour and background for the window's pen: erasing (colour 17)
// paints the glyph cells with the background, except when a redraw clears
// a highlight's place (only the glyphs go).
void SetTextColours(TMDIChild& w, platform::Canvas& c) {
  const ScreenRenderer& r = RendererOf(w);
  const int colour = *r.PenColor;
  c.Font.Color = PaletteColor(colour);
  if (colour == PAL_BACKGROUND && !r.ErasingRim) {
    c.Brush = {PaletteColor(PAL_BACKGROUND), platform::TBrushStyle::bsSolid};
  } else {
    c.Brush.Style = platform::TBrushStyle::bsClear;
  }
}

// One text output, or one per character at the fixed pitch from 7 bytes on,
// advancing along the angle from the (double) position (x, y).
void OutputText(platform::Canvas& c, double x, double y, double angle, double pitch,
                std::string_view text) {
  if (text.size() < kPerCharFrom) {
    c.TextOut(Round2(x), Round2(y), text);
    return;
  }
  const AngleTurns& turns = TurnsOf(angle);
  const double ca = turns.ca, sa = turns.sa;
  // The characters go to the canvas a batch at a time (one font set-up).
  constexpr std::size_t kBatch = 32;
  platform::TPoint at[kBatch];
  std::string_view pieces[kBatch];
  std::size_t held = 0;
  for (std::size_t i = 0; i < text.size();) {
    const bool wide = StartsWideCell(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    const std::size_t n = wide ? 2 : 1;
    at[held] = {Round2(x), Round2(y)};
    pieces[held++] = text.substr(i, n);
    if (held == kBatch) {
      c.TextOuts({at, held}, {pieces, held});
      held = 0;
    }
    const double advance = wide ? 2 * pitch : pitch;
    x += ca * advance;
    y -= sa * advance;
    i += n;
  }
  if (held > 0) c.TextOuts({at, held}, {pieces, held});
}

// The common steps of one-line texts; `element` selects the text-element
// rules (limits on H itself, truncated font height, the element's font).
bool DrawOneLine(TMDIChild& w, double x, double y, double a, double size, std::string_view text,
                 std::string_view fontName, bool italic, bool element) {
  if (text.empty()) return false;
  const ScreenPoint s = WorldToScreen(w, x, y);
  const double dim_scale = PageDimScale(w);
  const double h = dim_scale * w.Scale * kPixelsPerMm * size;
  const double width = kByteWidth * h * static_cast<double>(text.size());
  const AngleTurns& turns = TurnsOf(a);
  const double ux = turns.ca, uy = -turns.sa;
  const double vx = turns.cq, vy = -turns.sq;
  const ScreenPoint p0 = s;
  const ScreenPoint p1{p0.x + h * vx, p0.y + h * vy};
  const ScreenPoint p2{p1.x + width * ux, p1.y + width * uy};
  const ScreenPoint p3{p0.x + width * ux, p0.y + width * uy};
  if (ClipOutcode(w, p0.x, p0.y) & ClipOutcode(w, p1.x, p1.y) & ClipOutcode(w, p2.x, p2.y) &
      ClipOutcode(w, p3.x, p3.y))
    return false;
  platform::Canvas& c = *RendererOf(w).Canvas;
  const double limit_h = element ? h : std::trunc(HalfAway(h));
  if (limit_h < kMinGlyphHeight || limit_h > kMaxGlyphHeight || IsXor(c)) {
    c.Pen.Width = 1;
    DrawScreenSegment(w, p0.x, p0.y, p1.x, p1.y);
    DrawScreenSegment(w, p1.x, p1.y, p2.x, p2.y);
    DrawScreenSegment(w, p2.x, p2.y, p3.x, p3.y);
    DrawScreenSegment(w, p3.x, p3.y, p0.x, p0.y);
    return true;
  }
  const double a1 = a < 0 ? a + kTwoPi : a;
  const int escapement = Trunc(HalfAway(RadToDeg(a1) * 10));
  const int font_height = element ? Trunc(h) : Trunc(HalfAway(h));
  SetFont(c, font_height, escapement, italic,
          element && !fontName.empty() ? fontName : std::string_view(SettingsFont()));
  c.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
  SetTextColours(w, c);
  const double pitch = kCharPitch * dim_scale * size * w.Scale;
  OutputText(c, s.x, s.y, a, pitch, text);
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    } else if (platform::IsLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;  // a trail byte is never a line break
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

void DrawLabel(TMDIChild& window, double x, double y, int pixelHeight, int paletteIndex,
               std::string_view text) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) != 0) return;
  platform::Canvas& c = *RendererOf(window).Canvas;
  SetFont(c, pixelHeight, 0, false, SettingsFont());
  c.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
  c.Font.Color = PaletteColor(paletteIndex);
  c.Brush.Style = platform::TBrushStyle::bsClear;
  c.TextOut(Trunc(s.x) + 3, Trunc(s.y) - 3, text);
}

bool DrawBufText(TMDIChild& window, double x, double y, double angle, double size,
                 std::string_view text, bool italic) {
  return DrawOneLine(window, x, y, angle, size, text, {}, italic, false);
}

bool DrawTextElement(TMDIChild& window, double x, double y, double angle, double size,
                     std::string_view text, std::string_view fontName, bool italic) {
  return DrawOneLine(window, x, y, angle, size, text, fontName, italic, true);
}

bool DrawMultiTextElement(TMDIChild& window, double x, double y, double angle, double size,
                          std::string_view text, std::string_view fontName, int longestLine,
                          int lineCount, int alignment, bool italic) {
  const double dim_scale = PageDimScale(window);
  const double h = dim_scale * window.Scale * kPixelsPerMm * size;
  const double width = kByteWidth * h * longestLine;
  const double height = lineCount * h;
  // The lines run along the angle from the top-left corner; each next line
  // lies a height further across it (down the screen for a level text).
  const AngleTurns& turns = TurnsOf(angle);
  const double ux = turns.ca, uy = -turns.sa;  // along a line
  const double dx = turns.sa, dy = turns.ca;   // to the next line
  const ScreenPoint s = WorldToScreen(window, x, y);
  const ScreenPoint p0 = s, p1{s.x + width * ux, s.y + width * uy},
                    p2{s.x + width * ux + height * dx, s.y + width * uy + height * dy},
                    p3{s.x + height * dx, s.y + height * dy};
  if (ClipOutcode(window, p0.x, p0.y) & ClipOutcode(window, p1.x, p1.y) &
      ClipOutcode(window, p2.x, p2.y) & ClipOutcode(window, p3.x, p3.y))
    return false;
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen.Style = platform::TPenStyle::psDot;
  DrawScreenSegment(window, p0.x, p0.y, p1.x, p1.y);
  DrawScreenSegment(window, p1.x, p1.y, p2.x, p2.y);
  DrawScreenSegment(window, p2.x, p2.y, p3.x, p3.y);
  DrawScreenSegment(window, p3.x, p3.y, p0.x, p0.y);
  if (h < kMinGlyphHeight || h > kMaxGlyphHeight || IsXor(c)) {
    DrawScreenSegment(window, p0.x, p0.y, p2.x, p2.y);
    DrawScreenSegment(window, p1.x, p1.y, p3.x, p3.y);
    return true;
  }
  const double a1 = angle < 0 ? angle + kTwoPi : angle;
  const int escapement = angle == 0 ? 0 : Trunc(HalfAway(RadToDeg(a1) * 10));
  SetFont(c, Trunc(h), escapement, italic, fontName.empty() ? std::string_view(SettingsFont()) : fontName);
  c.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  SetTextColours(window, c);
  const double pitch = kCharPitch * dim_scale * size * window.Scale;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (int i = 0; i < lineCount && i < static_cast<int>(lines.size()); ++i) {
    const std::string_view line = lines[static_cast<std::size_t>(i)];
    if (line.empty()) continue;
    const int shortfall = longestLine - static_cast<int>(line.size());
    double d = 0;
    if (shortfall > 0 && alignment == 1) d = 0.25 * h * shortfall;
    if (shortfall > 0 && alignment == 2) d = kByteWidth * h * shortfall;
    OutputText(c, s.x + d * ux + i * h * dx, s.y + d * uy + i * h * dy, angle, pitch, line);
  }
  return true;
}

}  // namespace qz
