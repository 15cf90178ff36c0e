// Feeds arbitrary bytes to the MTEXT format-code parser as the contents of
// a text: any string must parse in one pass to runs and a plain text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/ci_mtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  cadlib::TciMTextFormat base;
  base.Height = 2.5;
  auto runs = cadlib::TciMTextParser().Parse(text, base);
  (void)cadlib::MTextPlainText(runs);
  return 0;
}
