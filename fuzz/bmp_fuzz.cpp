// Feeds arbitrary bytes to the BMP reader and writes back what it accepts.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap.h"
#include "platform/bmp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Bitmap b;
  std::string error;
  // Small images are written back and read again: the round trip checks the
  // writer, and its cost grows with the pixels, not with the input.
  if (platform::ReadBmp(std::span(data, size), b, &error) && b.Width() * b.Height() <= (1 << 16)) {
    platform::Bitmap back;
    if (!platform::ReadBmp(platform::WriteBmp(b), back, &error)) __builtin_trap();
  }
  return 0;
}
