#pragma once
// Title-frame files: ".WK8" ("QZTITLE V8", 56-byte records with a text and
// a font name after texts), the older ".WK7" ("QZTITLE V7", 48-byte records)
// and ".WK4" ("QZTITLE V4", version-4 tags). Parsing works on the bytes of a
// file so that callers may cache them; the frame is placed on a page by
// PlaceFrameItem.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

class TMDIChild;
struct tgPage;

inline constexpr char kTitleMagicV8[] = "QZTITLE V8";
inline constexpr char kTitleMagicV7[] = "QZTITLE V7";
inline constexpr char kTitleMagicV4[] = "QZTITLE V4";
/// Magics are stored as their 10 characters and a NUL.
inline constexpr std::size_t kTitleMagicSize = 11;
inline constexpr std::size_t kTitleRecordSizeV8 = 56;
inline constexpr std::size_t kTitleRecordSizeV7 = 48;
/// Readers keep at most this many bytes of a text or font name; writers
/// store no more.
inline constexpr std::size_t kFrameStringLimit = 255;

/// One drawable record of a frame: kind 0 point, 1 line, 2 circle, 3 arc or
/// 32 text, with the d0-d4 values of the file (circles always run 0 to 2 pi).
struct TitleFrameItem {
  std::uint8_t Kind = 0;
  std::uint8_t Color = 0;     // stored, not used for drawing
  std::uint8_t LineType = 0;
  std::uint8_t Width = 1;
  std::uint8_t Slant = 0;     // texts
  double D[5] = {0, 0, 0, 0, 0};
  std::string Text;           // texts: CP932
  std::string Font;           // texts of V8 files; empty for the standard font
};

enum class TitleFrameFormat { V8, V7, V4 };

/// How the magic is compared: the drawing window's readers compare the
/// magic's characters, the preview the text before the first NUL.
enum class MagicCheck { Characters, TextBeforeNul };

/// True when the file's first `stored` bytes hold `magic` as `check` compares
/// (false for no data or a file shorter than `stored`).
bool FileMagicMatches(const std::uint8_t* data, std::size_t size, const char* magic,
                      std::size_t stored, MagicCheck check);

/// Parses the bytes of a frame file of `format`. False (and no items) when
/// the magic does not match; a truncated last record ends the frame.
bool ParseTitleFrame(const std::uint8_t* data, std::size_t size, TitleFrameFormat format,
                     std::vector<TitleFrameItem>& items,
                     MagicCheck check = MagicCheck::Characters);

/// The path of a frame named by a page: inside the settings' title-frame
/// folder only; nothing for a name that would leave it (or an empty name).
std::optional<std::string> TitleFramePath(std::string_view name);

/// Reads the V8 frame named `name` from the title-frame folder. False when
/// the name leaves the folder, the file cannot be read or its magic differs.
bool ReadTitleFrame(std::string_view name, std::vector<TitleFrameItem>& items);

/// A frame item placed on a page: points become (x / s + ox, y / s + oy),
/// radii r / s, a text's size size / (t * s) (s drawing scale, t dimension
/// scale, (ox, oy) the frame offset); angles unchanged.
TitleFrameItem PlaceFrameItem(const TitleFrameItem& item, const tgPage& page);

/// Writes every live point, line, circle, arc and text of the current page
/// of `doc` as a V8 frame to `path` (through a temporary file). False when
/// the file cannot be written.
bool WriteTitleFrameV8(const TMDIChild& doc, std::string_view path);

/// Converts the V7 frame `v7path` to the V8 frame `v8path`. False when the
/// source cannot be read or is no V7 frame, or the target cannot be written.
bool ConvertTitleFrameV7(std::string_view v7path, std::string_view v8path);

/// What a batch conversion of a folder did: the number of files converted,
/// and the names (without folder) of the sources it left alone because a
/// file of the new name was already there. An existing file is never
/// replaced.
struct FolderConversion {
  int Converted = 0;
  std::vector<std::string> Skipped;
};

/// Converts every "*.wk7" frame of `folder` (headed "QZTITLE V7") to a
/// ".WK8" file beside it, unless that file exists.
FolderConversion ConvertTitleFrameFolder(std::string_view folder);

}  // namespace qz
