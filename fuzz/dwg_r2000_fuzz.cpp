// Feeds arbitrary bytes to the DWG reader as a file of the R13-R2000 layout
// (locator records, then sections at absolute offsets): the first six bytes
// are made an R13, R14 or 2000 identifier. Then every layout of what was
// read is walked and measured.
#include <cstddef>
#include <cstdint>

#include "dwg_fuzz_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDwgLoad(data, size, {"AC1012", "AC1014", "AC1015"});
}
