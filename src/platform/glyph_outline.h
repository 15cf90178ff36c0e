#pragma once
// Glyph outlines through FreeType: each glyph as closed contours made of
// straight, quadratic (TrueType) and cubic (CFF/OpenType) pieces, in font
// units or scaled to an em size, y upward, unhinted.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct OutlinePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const OutlinePoint&, const OutlinePoint&) = default;
};

enum class OutlinePieceKind { Line, Quadratic, Cubic };

/// One piece from the previous point to `to`: a line, a quadratic with
/// control c1, or a cubic with controls c1 and c2.
struct OutlinePiece {
  OutlinePieceKind kind = OutlinePieceKind::Line;
  OutlinePoint c1;
  OutlinePoint c2;
  OutlinePoint to;
};

struct OutlineContour {
  OutlinePoint start;
  std::vector<OutlinePiece> pieces;
  /// True when the last piece ends at the start point. Every contour an
  /// OutlineFont returns is closed this way.
  bool Closed() const { return !pieces.empty() && pieces.back().to == start; }
};

struct GlyphOutline {
  bool found = false;  ///< the font has a glyph for the code (a space: found, no contours)
  std::vector<OutlineContour> contours;
  double advance = 0;  ///< horizontal advance (cell increment)
  /// Box of the outline's points (all 0 without contours).
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

// One face of a font file, open for outline queries. Not for use from two
// threads at once.
class OutlineFont {
 public:
  /// Opens a font file; nullptr with `error` when it cannot be read.
  static std::unique_ptr<OutlineFont> Open(const std::filesystem::path& file, int face_index = 0,
                                           std::string* error = nullptr);
  /// Opens the font a face name (CP932) resolves to (font_map.h).
  static std::unique_ptr<OutlineFont> OpenByName(std::string_view cp932_name,
                                                 std::string* error = nullptr);
  ~OutlineFont();

  std::string FamilyName() const;  ///< UTF-8
  bool IsCff() const;              ///< outlines are cubic (CFF), not TrueType quadratics
  int UnitsPerEm() const;
  /// Ascent and descent of the character cell (Windows metrics where the
  /// font has them), both positive, in font units.
  int CellAscent() const;
  int CellDescent() const;
  /// The ten PANOSE bytes; all 0 when the font has none.
  std::array<std::uint8_t, 10> Panose() const;

  /// The outline of a Unicode code point in font units.
  GlyphOutline Outline(char32_t code) const;
  /// The same scaled so that the em is `em_size` units.
  GlyphOutline Outline(char32_t code, double em_size) const;

 private:
  OutlineFont();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
