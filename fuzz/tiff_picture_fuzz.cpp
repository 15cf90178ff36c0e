// Feeds arbitrary bytes to the TIFF reader of the picture registry (the
// library's reader, first page, size checked before decoding), with the
// limit of a drawing's pictures.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap.h"
#include "platform/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::UsePictureLibrary();
  platform::Bitmap b;
  std::string error;
  if (platform::ReadPictureBytes(".tif", std::span(data, size), b, &error, platform::kMaxDrawingPicturePixels) &&
      (b.Empty() || static_cast<std::int64_t>(b.Width()) * b.Height() > platform::kMaxDrawingPicturePixels))
    __builtin_trap();  // an accepted picture is never empty nor beyond the limit
  return 0;
}
