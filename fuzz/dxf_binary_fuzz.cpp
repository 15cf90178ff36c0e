// Feeds arbitrary bytes to the CAD library's binary DXF reader behind the
// binary sentinel (the first byte chooses one- or two-byte group codes),
// then walks and measures every layout of what was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/dxf/ci_dxf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string file("AutoCAD Binary DXF\r\n\x1A", 21);
  file += '\0';
  // Two-byte codes start with the code 0 written as two zero bytes.
  if (data[0] & 1) file += std::string(2, '\0');
  file.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  cadlib::TciDXFConverter c;
  try {
    cadlib::LoadDXF(c, file);
  } catch (const cadlib::EdxfReadError&) {
  }
  for (int i = 0; i < c.LayoutsCount(); ++i) (void)c.IteratedExtents(i);
  return 0;
}
