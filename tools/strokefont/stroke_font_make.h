#pragma once
// The built-in stroke font's table made from a Unicode SHX font: every
// valid two-byte Shift-JIS code of JIS levels 0 to 2 is looked up by its
// Unicode character, run through the SHX interpreter and written as the
// program's 2-byte points on a 100-unit cell.
#include <cstdint>
#include <string>
#include <vector>

namespace strokefont {

/// Glyph indices of the table: Shift-JIS 0x8140 is 1, 0xEA9E is 10591.
constexpr int kIndexCount = 10592;

struct StrokeFontTable {
  std::vector<std::uint32_t> offsets;  ///< kIndexCount byte offsets into glyphs
  std::vector<std::uint8_t> glyphs;    ///< offset 0: the empty glyph
  int filled = 0;                      ///< indices with a glyph of their own
};

/// Reads `shxFile` (a Unicode SHX font) and makes the table. False with
/// `error` when the file is no Unicode SHX font.
bool MakeStrokeFont(const std::string& shxFile, StrokeFontTable& out, std::string* error);

/// The table as the C++ source the program compiles in.
std::string StrokeFontSource(const StrokeFontTable& table);

}  // namespace strokefont
