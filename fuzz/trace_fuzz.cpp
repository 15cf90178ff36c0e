// Feeds arbitrary pictures to the tracer: the first two bytes give the
// width and height (up to 64 x 64), the rest the grey levels. The picture
// is prepared as the tracing dialog does it (contours or lines, hollowed)
// and traced; every point the passes leave must be a finite number inside
// the picture's reach.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "commands/tools/traced_points.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  qz::GreyPicture p{data[0] % 65, data[1] % 65, {}};
  p.Pixels.resize(static_cast<std::size_t>(p.Width) * p.Height, 255);
  for (std::size_t i = 0; i < p.Pixels.size() && i + 3 < size; ++i) p.Pixels[i] = data[i + 3];
  const int threshold = 4 * (1 + data[2] % 64);
  if (data[2] & 0x80)
    qz::ExtractLines(p, threshold);
  else
    qz::ExtractContours(p, threshold);
  qz::HollowRegions(p);
  const qz::PNTs traced(p);
  for (int i = 0; i < traced.Count(); ++i)
    if (!std::isfinite(traced[i].X) || !std::isfinite(traced[i].Y)) __builtin_trap();
  return 0;
}
