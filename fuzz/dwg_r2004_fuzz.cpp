// Feeds arbitrary bytes to the DWG reader as a paged file (the container of
// 2004, 2010 and 2013: masked header, page map, section map, LZ77 pages):
// the first six bytes are made one of those identifiers. Then every layout
// of what was read is walked and measured.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/ci_dwg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  std::string file(reinterpret_cast<const char*>(data), size);
  static const char* const kIds[] = {"AC1018", "AC1024", "AC1027"};
  file.replace(0, 6, kIds[data[5] % 3]);
  cadlib::TciDXFConverter c;
  try {
    cadlib::LoadDWG(c, file);
  } catch (const cadlib::EdwgError&) {
    return 0;
  }
  for (int i = 0; i < c.LayoutsCount(); ++i) (void)c.IteratedExtents(i);
  return 0;
}
