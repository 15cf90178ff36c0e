// Feeds arbitrary bytes to the DWG reader as a 2007 file (Reed-Solomon
// protected header and pages, the 2007 compression): the first six bytes
// are made its identifier. Then every layout of what was read is walked
// and measured.
#include <cstddef>
#include <cstdint>

#include "dwg_fuzz_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDwgLoad(data, size, {"AC1021"});
}
