#pragma once
// Symbol files: ".QS7" ("QZSYMBOL V7", 48-byte records, a text after text
// records) and the older ".qzs" files ("QZSYMBOL V1", 42-byte records, and
// "QZSYMBOL V2", 44-byte records). Parsing works on the bytes of a file so
// that callers may cache them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/title_frame_file.h"  // MagicCheck

namespace qz {

class TMDIChild;

inline constexpr char kSymbolMagicV7[] = "QZSYMBOL V7";
inline constexpr char kSymbolMagicV1[] = "QZSYMBOL V1";
inline constexpr char kSymbolMagicV2[] = "QZSYMBOL V2";
/// Magics are stored as their 11 characters and a NUL.
inline constexpr std::size_t kSymbolMagicSize = 12;
inline constexpr std::size_t kSymbolRecordSizeV7 = 48;
inline constexpr std::size_t kSymbolRecordSizeV1 = 42;
inline constexpr std::size_t kSymbolRecordSizeV2 = 44;
/// Readers keep at most 255 bytes of a text; writers store no more.
inline constexpr std::size_t kSymbolTextLimit = 255;

/// One record of a symbol: kind 1 line, 2 circle (always 0 to 2 pi), 3 arc
/// or 32 text, in symbol units relative to the registration origin.
struct SymbolItem {
  std::uint8_t Kind = 0;
  std::uint8_t Color = 0;
  std::uint8_t LineType = 0;
  std::uint8_t Width = 1;
  std::uint8_t Slant = 0;  // texts
  double D[5] = {0, 0, 0, 0, 0};
  std::string Text;        // texts: CP932
};

enum class SymbolFormat { V7, V1, V2 };

/// Parses the bytes of a symbol file of `format`. False (and no items) when
/// the magic does not match; a short last record ends the symbol.
bool ParseSymbolFile(const std::uint8_t* data, std::size_t size, SymbolFormat format,
                     std::vector<SymbolItem>& items, MagicCheck check = MagicCheck::Characters);

/// The path of a symbol named by an element: inside the settings' symbol
/// folder only; nothing for a name that would leave it (or an empty name).
std::optional<std::string> SymbolFilePath(std::string_view name);

/// Reads the V7 symbol `name` from the symbol folder. False when the name
/// leaves the folder, the file cannot be read or its magic differs.
bool ReadSymbolFile(std::string_view name, std::vector<SymbolItem>& items);

/// Writes the lines, circles, arcs and texts among `elements` (indices into
/// doc's elements, in element order) as a V7 symbol with origin (ox, oy),
/// through a temporary file. False when the file cannot be written.
bool WriteSymbolV7(const TMDIChild& doc, const std::vector<int>& elements, double ox, double oy,
                   std::string_view path);

/// Converts the V1 symbol `v1path` to the V7 symbol `v7path`, every record
/// in pen `pen`. False when the source is no V1 symbol or the target cannot
/// be written.
bool ConvertSymbolV1(std::string_view v1path, std::string_view v7path, int pen);

/// The batch conversion of a folder: renames "*.QZS7" to ".QS7", then
/// converts every V1 "*.qzs" to ".QS7" with the main window's current pen
/// (pen 2 when that is AUTO). A ".QS7" that exists is never replaced: its
/// source is left as it is and named among the skipped files.
FolderConversion ConvertSymbolFolder(std::string_view folder);

}  // namespace qz
