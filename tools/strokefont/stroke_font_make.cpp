#include "stroke_font_make.h"

#include <cmath>
#include <cstdio>

#include "cadlib/fonts/ci_shx.h"
#include "platform/code_page.h"

namespace strokefont {
namespace {

// The codes the program draws: JIS levels 0 to 2 with their valid second bytes.
bool Drawable(int c) {
  const int t = c & 0xFF;
  if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
  return (c >= 0x8140 && c <= 0x9872) || (c >= 0x989F && c <= 0x9FFC) || (c >= 0xE040 && c <= 0xEA9E);
}

int IndexOf(int c) { return (c > 0xA000 ? c - 0x4000 : c) - 0x813F; }

struct CellPoint {
  int x, y;
  bool move;
};

int ToCell(double v, double scale) {
  const long r = std::lround(v * scale);
  return static_cast<int>(r < 0 ? 0 : (r > 127 ? 127 : r));
}

// The interpreter's polylines of one character as cell points: runs start
// with a move, arcs are cut into chords, points that would repeat the one
// before are left out, moves not followed by a stroke are dropped.
std::vector<CellPoint> CellPoints(cadlib::TList* list, double scale) {
  std::vector<CellPoint> pts;
  double px = 0, py = 0;
  for (int i = 0; i < list->Count(); ++i) {
    const auto* p = static_cast<const cadlib::TciSHXPoint*>(list->Get(i));
    const bool move = p->Pen == 0;
    if (!move && p->Bulge != 0) {
      // Arc from (px, py) to p, bulge tan(sweep / 4), counter-clockwise
      // positive: 8 chords about its centre.
      const double b = p->Bulge, dx = p->X - px, dy = p->Y - py;
      const double len = std::hypot(dx, dy);
      const double h = len / 2 * (1 - b * b) / (2 * b);
      const double cx = (px + p->X) / 2 - dy / len * h, cy = (py + p->Y) / 2 + dx / len * h;
      const double r = std::hypot(px - cx, py - cy), a0 = std::atan2(py - cy, px - cx);
      const double sweep = 4 * std::atan(b);
      for (int k = 1; k < 8; ++k) {
        const double a = a0 + sweep * k / 8;
        pts.push_back({ToCell(cx + r * std::cos(a), scale), ToCell(cy + r * std::sin(a), scale), false});
      }
    }
    const CellPoint cp{ToCell(p->X, scale), ToCell(p->Y, scale), move};
    if (!move && !pts.empty() && pts.back().x == cp.x && pts.back().y == cp.y) continue;
    if (move && !pts.empty() && pts.back().move) pts.pop_back();
    pts.push_back(cp);
    px = p->X;
    py = p->Y;
  }
  while (!pts.empty() && pts.back().move) pts.pop_back();
  return pts;
}

}  // namespace

bool MakeStrokeFont(const std::string& shxFile, StrokeFontTable& out, std::string* error) {
  cadlib::TciSHXFont font(shxFile);
  if (!font.Load() || font.GetKind() != cadlib::tkUnicodeSHX || font.GetAbove() <= 0) {
    if (error) *error = shxFile + " is not a Unicode SHX font";
    return false;
  }
  const double scale = 100.0 / font.GetAbove();
  out = StrokeFontTable{};
  out.offsets.assign(kIndexCount, 0);
  out.glyphs = {0x80, 0xC0};  // the empty glyph: one point (0, 0), last and move
  for (int c = 0x8140; c <= 0xEA9E; ++c) {
    if (!Drawable(c)) continue;
    const std::string sjis{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    std::u16string u;
    if (!platform::CodePageToUtf16(sjis, 932, u, true) || u.size() != 1) continue;
    auto* list = new cadlib::TList;
    double x = 0, y = 0, s = 1;
    std::vector<CellPoint> pts;
    if (font.ProcessSymb(u[0], x, y, s, false, false, list)) pts = CellPoints(list, scale);
    cadlib::SHXFreePoly(list);
    if (pts.empty()) continue;  // no glyph, or nothing drawn (a blank)
    out.offsets[static_cast<std::size_t>(IndexOf(c))] = static_cast<std::uint32_t>(out.glyphs.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const bool last = i + 1 == pts.size();
      out.glyphs.push_back(static_cast<std::uint8_t>(pts[i].x | (last ? 0x80 : 0)));
      out.glyphs.push_back(static_cast<std::uint8_t>(pts[i].y | (pts[i].move ? 0x80 : 0)));
    }
    ++out.filled;
  }
  return true;
}

std::string StrokeFontSource(const StrokeFontTable& table) {
  std::string s;
  char buf[32];
  s += "// The built-in stroke font, made from the KST32B font (see README.md\n"
       "// beside this file) by tools/make-stroke-font. Do not edit.\n"
       "#include <cstddef>\n#include <cstdint>\n\nnamespace qz {\n\n";
  std::snprintf(buf, sizeof buf, "%d", kIndexCount);
  s += std::string("extern const std::uint32_t kStrokeFontOffsets[") + buf + "];\n";
  s += "extern const std::uint8_t kStrokeFontGlyphs[];\nextern const std::size_t kStrokeFontGlyphBytes;\n\n";
  s += std::string("const std::uint32_t kStrokeFontOffsets[") + buf + "] = {\n";
  for (std::size_t i = 0; i < table.offsets.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%u,", table.offsets[i]);
    s += buf;
    s += (i % 12 == 11 || i + 1 == table.offsets.size()) ? "\n" : "";
  }
  s += "};\n\nconst std::uint8_t kStrokeFontGlyphs[] = {\n";
  for (std::size_t i = 0; i < table.glyphs.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%u,", table.glyphs[i]);
    s += buf;
    s += (i % 24 == 23 || i + 1 == table.glyphs.size()) ? "\n" : "";
  }
  s += "};\n\nconst std::size_t kStrokeFontGlyphBytes = sizeof kStrokeFontGlyphs;\n\n}  // namespace qz\n";
  return s;
}

}  // namespace strokefont
