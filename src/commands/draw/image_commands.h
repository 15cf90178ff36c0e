#pragma once
// Raster image commands (6200-6240): BMP and JPEG pictures inserted at a
// point, moved, given another file, and resized freely or in proportion.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

class TMDIChild;

/// Resolution and pixel size of a picture.
struct PictureInfo {
  std::int32_t Dpi = 96;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

/// The picture information of a file's bytes, the format chosen by the
/// path's extension (".bmp", ".jpg", ".jpeg" in any case). BMP: the
/// resolution and size of its header (a resolution outside 10-10000 DPI
/// gives 96; a top-down picture's height is taken as positive); JPEG: the
/// decoded size at 96 DPI. False for another extension, a file too short
/// for its headers, an empty picture or one that does not decode.
bool PictureInfoFromBytes(std::string_view path, std::string_view bytes, PictureInfo& info);
/// The same for the file at `path`; false when it cannot be read.
bool ReadPictureInfo(std::string_view path, PictureInfo& info);
/// Whether the path's extension names a picture format these commands read.
bool IsPictureExtension(std::string_view path);

void InsertImageCommand(TMDIChild& window, int event);      // 6200
void MoveImageCommand(TMDIChild& window, int event);        // 6210
void ChangeImageFileCommand(TMDIChild& window, int event);  // 6220
void ResizeImageCommand(TMDIChild& window, int event);      // 6230
void ScaleImageCommand(TMDIChild& window, int event);       // 6240

}  // namespace qz
