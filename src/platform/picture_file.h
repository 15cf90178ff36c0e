#pragma once
// Picture files by their extension, as the program's picture registry reads
// them: BMP and JPEG through the program's own codecs, PNG, GIF (the first
// frame), TIFF (the first page) and ICO (the largest image) through the image
// readers of the window system's library. Transparent pixels are laid over the dialog face
// colour, as a picture control shows them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/bitmap.h"

namespace platform {

/// The colour transparent parts of a picture are shown on (0x00BBGGRR).
constexpr TColor kPictureFaceColor = 0xF0F0F0;
/// Pictures with more pixels than this are refused (a dialog picture of
/// 64 MB is already far beyond any use).
constexpr std::int64_t kMaxPicturePixels = 16 * 1024 * 1024;
/// The limit for the pictures of drawings (raster images of CAD files),
/// that of the program's own BMP and JPEG codecs.
constexpr std::int64_t kMaxDrawingPicturePixels = 64 * 1024 * 1024;

/// Decodes a picture of a format the library reads ("png", "gif", "ico",
/// "tiff"): as ReadPictureBytes.
using PictureDecoder = bool (*)(const char* format, std::span<const std::uint8_t> bytes, Bitmap& out,
                                std::string* error, std::int64_t maxPixels);
/// Installs the decoder of the library's formats. Without one those
/// formats are answered "No reader for pictures of the format ...", as for
/// a format the library has no reader for.
void SetPictureDecoder(PictureDecoder decoder);
/// Installs the window system library's readers (picture_library.cpp): the
/// program does at start, the test programs before their tests. A program
/// that reads drawings without it (the PDF converter) does not load that library.
void UsePictureLibrary();

/// Whether the extension (".png", "PNG" and so on, any case) names a format
/// ReadPictureBytes reads.
bool IsPictureFileExtension(std::string_view extension);
/// Decodes `bytes` as the format the extension names into `out` (24 bits);
/// false with `error` set for an unknown extension, damaged data, an empty
/// or a picture of more than `maxPixels` pixels read through the library
/// (`out` is then unchanged).
bool ReadPictureBytes(std::string_view extension, std::span<const std::uint8_t> bytes, Bitmap& out,
                      std::string* error = nullptr, std::int64_t maxPixels = kMaxPicturePixels);
/// The same for the file at `path` (a system path as LoadFileBytes takes
/// it: CP932, either separator, names matched without regard to case), the
/// format by its extension.
bool ReadPictureFile(const std::string& path, Bitmap& out, std::string* error = nullptr);

}  // namespace platform
