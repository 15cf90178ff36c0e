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
  // Small images are written back and read again (big ones only cost time).
  if (platform::ReadBmp(std::span(data, size), b, &error) && b.Width() * b.Height() <= (1 << 20)) {
    platform::Bitmap back;
    if (!platform::ReadBmp(platform::WriteBmp(b), back, &error)) __builtin_trap();
  }
  return 0;
}
