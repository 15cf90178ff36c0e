// Feeds arbitrary bytes to the DWG reader as a file of the record layouts
// before R13 (header with section offsets and table descriptors, then
// records; or the first release's fixed header and records without length):
// the first six bytes are made an R1.4, R2.10, R9, R10 or R12 identifier. Then
// every layout of what was read is walked and measured.
#include <cstddef>
#include <cstdint>

#include "dwg_fuzz_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzDwgLoad(data, size, {"AC2.10", "AC1004", "AC1006", "AC1009", "AC1.40"});
}
