// Feeds arbitrary bytes to the picture-information reader of the image
// commands, as a BMP and as a JPEG file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/draw/image_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qz::PictureInfo info;
  qz::PictureInfoFromBytes("x.bmp", bytes, info);
  qz::PictureInfoFromBytes("x.jpg", bytes, info);
  return 0;
}
