#pragma once
// The font of a control or a dialog: face name, size in points, style bits
// and colour. Texts are CP932.
#include <cstdint>
#include <string>

namespace platform {

enum : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct FontSpec {
  std::string Name = "MS UI Gothic";
  int Size = 9;             ///< points; negative values are pixel heights
  unsigned Style = 0;       ///< fsBold | fsItalic | ...
  std::uint32_t Color = 0;  ///< 0x00BBGGRR
  bool operator==(const FontSpec&) const = default;
};

}  // namespace platform
