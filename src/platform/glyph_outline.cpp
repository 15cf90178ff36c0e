#include "platform/glyph_outline.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/font_map.h"
#include "platform/freetype_calls.h"

namespace platform {

namespace {

// One FreeType library for the process; faces are opened per OutlineFont.
FT_Library Library() {
  static FT_Library library = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    const FreeTypeCalls* ft = FreeType();
    if (!ft || ft->FT_Init_FreeType(&library) != 0) library = nullptr;
  });
  return library;
}

// Collects the pieces FreeType's decomposition walks, in font units.
struct Collector {
  std::vector<OutlineContour> contours;
  OutlinePoint current;

  static OutlinePoint P(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

  static int MoveTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Collector*>(user);
    c->contours.push_back({P(to), {}});
    c->current = P(to);
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Collector*>(user);
    if (c->contours.empty() || P(to) == c->current) return 0;
    c->contours.back().pieces.push_back({OutlinePieceKind::Line, {}, {}, P(to)});
    c->current = P(to);
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* c = static_cast<Collector*>(user);
    if (c->contours.empty()) return 0;
    c->contours.back().pieces.push_back({OutlinePieceKind::Quadratic, P(control), {}, P(to)});
    c->current = P(to);
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* c = static_cast<Collector*>(user);
    if (c->contours.empty()) return 0;
    c->contours.back().pieces.push_back({OutlinePieceKind::Cubic, P(c1), P(c2), P(to)});
    c->current = P(to);
    return 0;
  }
};

void Scale(OutlinePoint& p, double k) {
  p.x *= k;
  p.y *= k;
}

}  // namespace

struct OutlineFont::Impl {
  FT_Face face = nullptr;
  const FreeTypeCalls* ft = nullptr;  // set whenever face is
};

OutlineFont::OutlineFont() : impl_(std::make_unique<Impl>()) {}

OutlineFont::~OutlineFont() {
  if (impl_->face) impl_->ft->FT_Done_Face(impl_->face);
}

std::unique_ptr<OutlineFont> OutlineFont::Open(const std::filesystem::path& file, int face_index,
                                               std::string* error) {
  FT_Library lib = Library();
  if (!lib) {
    if (error) *error = "FreeType cannot be initialised";
    return nullptr;
  }
  std::unique_ptr<OutlineFont> font(new OutlineFont);
  const FreeTypeCalls* ft = FreeType();  // loaded: Library() has its library
  font->impl_->ft = ft;
  if (ft->FT_New_Face(lib, file.c_str(), face_index, &font->impl_->face) != 0) {
    font->impl_->face = nullptr;
    if (error) *error = "Cannot read the font file " + file.string();
    return nullptr;
  }
  if (!FT_IS_SCALABLE(font->impl_->face)) {
    if (error) *error = "The font has no outlines: " + file.string();
    return nullptr;
  }
  ft->FT_Select_Charmap(font->impl_->face, FT_ENCODING_UNICODE);
  return font;
}

std::unique_ptr<OutlineFont> OutlineFont::OpenByName(std::string_view cp932_name, std::string* error) {
  const ResolvedFont r = ResolveFontName(cp932_name);
  if (!r.found) {
    if (error) *error = "No installed font for the name";
    return nullptr;
  }
  return Open(r.file, r.face_index, error);
}

std::string OutlineFont::FamilyName() const {
  return impl_->face->family_name ? impl_->face->family_name : "";
}

bool OutlineFont::IsCff() const {
  const char* format = impl_->ft->FT_Get_Font_Format(impl_->face);
  return format && (std::strcmp(format, "CFF") == 0 || std::strcmp(format, "Type 1") == 0 ||
                    std::strcmp(format, "CID Type 1") == 0);
}

int OutlineFont::UnitsPerEm() const { return impl_->face->units_per_EM; }

int OutlineFont::CellAscent() const {
  auto* os2 = static_cast<TT_OS2*>(impl_->ft->FT_Get_Sfnt_Table(impl_->face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) return os2->usWinAscent;
  return std::abs(impl_->face->ascender);
}

int OutlineFont::CellDescent() const {
  auto* os2 = static_cast<TT_OS2*>(impl_->ft->FT_Get_Sfnt_Table(impl_->face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) return os2->usWinDescent;
  return std::abs(impl_->face->descender);
}

std::array<std::uint8_t, 10> OutlineFont::Panose() const {
  std::array<std::uint8_t, 10> p{};
  auto* os2 = static_cast<TT_OS2*>(impl_->ft->FT_Get_Sfnt_Table(impl_->face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) std::copy(os2->panose, os2->panose + 10, p.begin());
  return p;
}

GlyphOutline OutlineFont::Outline(char32_t code) const {
  GlyphOutline g;
  FT_Face face = impl_->face;
  const FT_UInt index = impl_->ft->FT_Get_Char_Index(face, code);
  if (index == 0) return g;
  if (impl_->ft->FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return g;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return g;
  g.found = true;
  g.advance = static_cast<double>(face->glyph->metrics.horiAdvance);

  FT_Outline_Funcs funcs{};
  funcs.move_to = &Collector::MoveTo;
  funcs.line_to = &Collector::LineTo;
  funcs.conic_to = &Collector::ConicTo;
  funcs.cubic_to = &Collector::CubicTo;
  Collector c;
  if (impl_->ft->FT_Outline_Decompose(&face->glyph->outline, &funcs, &c) != 0) return g;

  for (auto& contour : c.contours) {
    if (contour.pieces.empty()) continue;
    // Every contour ends at its start point.
    if (!(contour.pieces.back().to == contour.start))
      contour.pieces.push_back({OutlinePieceKind::Line, {}, {}, contour.start});
    g.contours.push_back(std::move(contour));
  }
  bool first = true;
  auto extend = [&](const OutlinePoint& p) {
    if (first) {
      g.x_min = g.x_max = p.x;
      g.y_min = g.y_max = p.y;
      first = false;
      return;
    }
    g.x_min = std::min(g.x_min, p.x);
    g.x_max = std::max(g.x_max, p.x);
    g.y_min = std::min(g.y_min, p.y);
    g.y_max = std::max(g.y_max, p.y);
  };
  for (const auto& contour : g.contours) {
    extend(contour.start);
    for (const auto& piece : contour.pieces) {
      if (piece.kind != OutlinePieceKind::Line) extend(piece.c1);
      if (piece.kind == OutlinePieceKind::Cubic) extend(piece.c2);
      extend(piece.to);
    }
  }
  return g;
}

GlyphOutline OutlineFont::Outline(char32_t code, double em_size) const {
  GlyphOutline g = Outline(code);
  const double k = em_size / std::max(1, UnitsPerEm());
  for (auto& contour : g.contours) {
    Scale(contour.start, k);
    for (auto& piece : contour.pieces) {
      Scale(piece.c1, k);
      Scale(piece.c2, k);
      Scale(piece.to, k);
    }
  }
  g.advance *= k;
  g.x_min *= k;
  g.x_max *= k;
  g.y_min *= k;
  g.y_max *= k;
  return g;
}

}  // namespace platform
