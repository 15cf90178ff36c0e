// Feeds arbitrary bytes to the NC program import into a headless drawing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/mdi_child.h"
#include "files/nc_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::TMDIChild doc;
  qz::ReadNcText(doc, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
