// Feeds arbitrary bytes to the DWG reader as a 2007 file (Reed-Solomon
// protected header and pages, the 2007 compression): the first six bytes
// are made its identifier. Then every layout of what was read is walked
// and measured.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/ci_dwg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  std::string file(reinterpret_cast<const char*>(data), size);
  file.replace(0, 6, "AC1021");
  cadlib::TciDXFConverter c;
  try {
    cadlib::LoadDWG(c, file);
  } catch (const cadlib::EdwgError&) {
    return 0;
  }
  for (int i = 0; i < c.LayoutsCount(); ++i) (void)c.IteratedExtents(i);
  return 0;
}
