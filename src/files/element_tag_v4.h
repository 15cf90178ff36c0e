#pragma once
// The 4-byte record tag of the version-4 files (drawings and title frames)
// with its packed attributes, and their one-byte-count strings.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class BinaryReader;
class BinaryWriter;
}  // namespace platform

namespace qz {

/// Record kind of a version-4 page record.
inline constexpr std::uint8_t kV4PageRecord = 255;

/// The unpacked tag.
struct ElementTagV4 {
  std::uint8_t Kind = 0;       // byte 0
  std::uint8_t Page = 0;       // byte 1
  std::uint8_t LineType = 0;   // byte 2 bits 0-2
  std::uint8_t Color = 0;      // byte 2 bits 3-6
  bool Italic = false;         // byte 2 bit 7
  std::uint8_t Count = 0;      // byte 3 bits 0-3
  bool Continued = false;      // byte 3 bits 4-5 (either)
  bool Inner = false;          // byte 3 bit 6
  bool Thick = false;          // byte 3 bit 7: width 2

  static ElementTagV4 Unpack(const std::uint8_t bytes[4]);
  void Pack(std::uint8_t bytes[4]) const;
  void Write(platform::BinaryWriter& out) const;
  /// Reads 4 bytes (check the reader's state afterwards).
  static ElementTagV4 Read(platform::BinaryReader& in);
};

/// A string of a version-4 record: count n + 1, n bytes, NUL. Texts longer
/// than 254 bytes are cut to 254 (never inside a double-byte character).
void WriteStringV4(platform::BinaryWriter& out, std::string_view text);
/// Reads such a string: the text before its first NUL. A count of 0 holds
/// nothing. A short read fails the reader.
std::string ReadStringV4(platform::BinaryReader& in);

}  // namespace qz
