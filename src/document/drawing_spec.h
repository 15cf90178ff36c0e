#pragma once
// The drawing header. Its 1,248-byte little-endian layout is stored in the
// native drawing files; ToBytes/FromBytes convert field by field.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

/// The drawing header: version, title, author, dates and memo.
struct DrawingSpec {
  std::int16_t Version = 0;              // 0: 7 for versions 8 and 7, 6 for version 4
  char Title[100] = {};                  // 2: CP932, NUL-terminated
  char Author[100] = {};                 // 102
  std::uint8_t Reserved[6] = {};         // 202
  double CreateDate = 0.0;               // 208: days since 1899-12-30
  double UpdateDate = 0.0;               // 216
  char Memo[1024] = {};                  // 224

  static constexpr std::size_t kSize = 1248;

  /// The 1,248-byte file image.
  std::array<std::uint8_t, kSize> ToBytes() const;
  void ToBytes(std::uint8_t* out) const;
  /// Reads a 1,248-byte file image. The text fields keep their bytes; their
  /// last byte is forced to NUL so that they always end inside the field.
  static DrawingSpec FromBytes(const std::uint8_t* in);

  /// A text field up to its NUL (or its whole size).
  static std::string FieldText(const char* field, std::size_t size);
  /// Copies at most size - 1 bytes of text into a field and NUL-fills the rest.
  static void SetFieldText(char* field, std::size_t size, std::string_view text);
};
static_assert(sizeof(DrawingSpec) == DrawingSpec::kSize);
static_assert(offsetof(DrawingSpec, Title) == 2);
static_assert(offsetof(DrawingSpec, Author) == 102);
static_assert(offsetof(DrawingSpec, Reserved) == 202);
static_assert(offsetof(DrawingSpec, CreateDate) == 208);
static_assert(offsetof(DrawingSpec, UpdateDate) == 216);
static_assert(offsetof(DrawingSpec, Memo) == 224);

}  // namespace qz
