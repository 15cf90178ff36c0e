// Feeds arbitrary bytes to the picture readers chosen by extension (PNG,
// GIF and ICO through the library's readers): the first byte picks the
// format, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap.h"
#include "platform/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::UsePictureLibrary();
  if (size == 0) return 0;
  static const char* const kExtensions[] = {".png", ".gif", ".ico", ".bmp", ".jpg"};
  const char* ext = kExtensions[data[0] % 5];
  platform::Bitmap b;
  std::string error;
  if (platform::ReadPictureBytes(ext, std::span(data + 1, size - 1), b, &error) &&
      (b.Empty() || static_cast<std::int64_t>(b.Width()) * b.Height() > platform::kMaxPicturePixels))
    __builtin_trap();  // an accepted picture is never empty nor beyond the limit
  return 0;
}
