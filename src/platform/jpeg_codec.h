#pragma once
// JPEG reading and writing through libjpeg. Damaged or truncated files are
// refused with libjpeg's message; nothing aborts the program.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

class Bitmap;

/// True when the data starts like a JPEG file (FF D8 FF).
bool LooksLikeJpeg(std::span<const std::uint8_t> data);

/// Called with each message code of the decoder and encoder (libjpeg's
/// JMESSAGE codes) and its level: -1 a warning, 0 and up a trace message
/// (all of them while a hook is set), 9 the error that ends the work. For
/// the fuzz target, which cannot see into the library: the messages tell
/// which of its paths an input took. Null (the default) turns it off.
using JpegMessageHook = void (*)(int code, int level);
void SetJpegMessageHook(JpegMessageHook hook);

/// Decodes a JPEG file image into `out` (24 bits per pixel); false with
/// `error` when it cannot be decoded (then `out` is unchanged).
bool ReadJpeg(std::span<const std::uint8_t> data, Bitmap& out, std::string* error);

/// Encodes the bitmap as a baseline JPEG file of quality 1-100; false with
/// `error` when the bitmap is empty or encoding fails.
bool WriteJpeg(const Bitmap& bmp, int quality, std::vector<std::uint8_t>& out, std::string* error);

}  // namespace platform
