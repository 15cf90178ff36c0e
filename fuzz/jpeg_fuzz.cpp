// Feeds arbitrary bytes to the JPEG reader.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap.h"
#include "platform/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Bitmap b;
  std::string error;
  platform::ReadJpeg(std::span(data, size), b, &error);
  return 0;
}
