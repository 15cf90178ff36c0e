// Feeds arbitrary bytes to the DWG reader as a paged file (the container of
// 2004, 2010 and 2013: masked header, page map, section map, LZ77 pages):
// the first six bytes are made one of those identifiers. Then every layout
// of what was read is walked and measured.
#include <cstddef>
#include <cstdint>

#include "dwg_fuzz_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDwgLoad(data, size, {"AC1018", "AC1024", "AC1027"});
}
