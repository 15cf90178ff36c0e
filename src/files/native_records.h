#pragma once
// The records of the native drawing files: the tag blocks of the page
// section, the page and layer records and the element headers of versions
// 8 and 7. The element clipboard files reuse them. Each record is read and
// written field by field through the platform's little-endian streams.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/page_records.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
}  // namespace platform

namespace qz {

inline constexpr char kDrawingMagicV8[] = "QZDRAW V8";
inline constexpr char kDrawingMagicV7[] = "QZDRAW V7";
inline constexpr char kDrawingMagicV4[] = "QZDRAW V4";
/// Magics are stored as their 9 characters and a NUL.
inline constexpr std::size_t kDrawingMagicSize = 10;

/// Tags of the page section's tag blocks.
inline constexpr std::int16_t kTagPage = 1000;
inline constexpr std::int16_t kTagLayer = 1001;
inline constexpr std::int16_t kTagEnd = 9999;
/// A tag block: an int16 tag and filler bytes (24 in version 8, 20 in version 7).
inline constexpr std::size_t kTagBlockSizeV8 = 24;
inline constexpr std::size_t kTagBlockSizeV7 = 20;

/// Writes a tag block of `size` bytes: the tag, then zeros.
void WriteTagBlock(platform::BinaryWriter& out, std::int16_t tag, std::size_t size);

/// The page record of the drawing files (552 bytes).
struct PageFileRecord {
  std::string Name;       // at most 255 bytes
  std::string FrameFile;  // at most 255 bytes
  std::int16_t Paper = 0;
  std::int16_t Orientation = 0;
  double FrameX = 0.0, FrameY = 0.0, DrawScale = 1.0, DimScale = 1.0;

  static constexpr std::size_t kSize = 552;
  static PageFileRecord FromPage(const tgPage& page);
  /// Names are cut to 255 bytes (never inside a double-byte character).
  void Write(platform::BinaryWriter& out) const;
  /// Reads 552 bytes; the names end at their first NUL or after 255 bytes.
  static PageFileRecord Read(platform::BinaryReader& in);
};

/// The layer record of the drawing files (264 bytes).
struct LayerFileRecord {
  std::string Name;
  std::int32_t Reserved1 = 0;
  std::int16_t Reserved2 = 0;

  static constexpr std::size_t kSize = 264;
  void Write(platform::BinaryWriter& out) const;
  static LayerFileRecord Read(platform::BinaryReader& in);
};

/// The header before each element of a version-8 file or a clipboard file (24 bytes).
struct ElementHeader {
  std::int16_t Kind = 0;
  std::int16_t Page = 0;
  std::int16_t Layer = 0;
  std::int16_t Group = 0;
  std::int16_t LineType = 0;
  std::int16_t Width = 0;
  std::int16_t Length[3] = {0, 0, 0};  // byte lengths of strings 1-3, 0 none
  std::int32_t Color = 0;

  static constexpr std::size_t kSize = 24;
  void Write(platform::BinaryWriter& out) const;
  static ElementHeader Read(platform::BinaryReader& in);
};

/// The element header of version-7 files (20 bytes): no group number.
struct ElementHeaderV7 {
  std::int16_t Kind = 0;
  std::int16_t Page = 0;
  std::int16_t Layer = 0;
  std::int16_t LineType = 0;
  std::int16_t Width = 0;
  std::int16_t Length[3] = {0, 0, 0};  // 0 or -1: no string
  std::int32_t Color = 0;

  static constexpr std::size_t kSize = 20;
  void Write(platform::BinaryWriter& out) const;
  static ElementHeaderV7 Read(platform::BinaryReader& in);
};

/// `text` cut to at most `limit` bytes without splitting a double-byte character.
std::string CutCp932(std::string_view text, std::size_t limit);

/// The title-frame name as the readers store it: when it contains ".wk7" or
/// ".WK7", its extension becomes ".WK8".
std::string UpgradeFrameName(std::string_view name);

}  // namespace qz
