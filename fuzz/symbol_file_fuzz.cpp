// Feeds arbitrary bytes to the symbol parsers of versions 7, 1 and 2, with
// the magic put in front so that the records are reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/symbol_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qz::SymbolFormat;
  static const struct {
    const char* magic;
    SymbolFormat format;
  } kKinds[] = {{"QZSYMBOL V7", SymbolFormat::V7},
                {"QZSYMBOL V1", SymbolFormat::V1},
                {"QZSYMBOL V2", SymbolFormat::V2}};
  for (const auto& k : kKinds) {
    std::string bytes(k.magic, 12);
    bytes.append(reinterpret_cast<const char*>(data), size);
    std::vector<qz::SymbolItem> items;
    qz::ParseSymbolFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), k.format,
                        items);
    qz::ParseSymbolFile(data, size, k.format, items, qz::MagicCheck::TextBeforeNul);
  }
  return 0;
}
