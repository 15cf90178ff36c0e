// Feeds arbitrary bytes to the MTEXT format-code parser as the contents of
// a text: any string must parse in one pass to runs and a plain text, and
// lay out in lines (wrapped at a width the first byte gives).
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/model/ci_mtext.h"
#include "cadlib/model/ci_mtext_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  cadlib::TciMTextFormat base;
  base.Height = 2.5;
  auto runs = cadlib::TciMTextParser().Parse(text, base);
  (void)cadlib::MTextPlainText(runs);
  cadlib::TciMTextLayoutParams params;
  params.Width = size > 0 ? data[0] % 32 : 0;
  params.Attach = size > 1 ? 1 + data[1] % 9 : 1;
  (void)cadlib::LayoutMText(runs, params, cadlib::EstimateRunMetrics);
  return 0;
}
