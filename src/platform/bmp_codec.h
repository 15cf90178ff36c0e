#pragma once
// BMP file reader and writer for bitmaps of 1, 4, 8, 16, 24 and 32 bits per
// pixel (uncompressed, bit-field 16 and 32-bit, RLE4 and RLE8 compressed on
// reading). Malformed or truncated files are refused with a message.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

class Bitmap;

/// Decodes a BMP file image into `out`; false with `error` when the data is
/// not a readable BMP (then `out` is unchanged).
bool ReadBmp(std::span<const std::uint8_t> data, Bitmap& out, std::string* error);

/// Encodes the bitmap as a BMP file in its pixel format (bottom-up,
/// uncompressed, 96 pixels per inch).
std::vector<std::uint8_t> WriteBmp(const Bitmap& bmp);

}  // namespace platform
