// Feeds arbitrary bytes to the CAD library's text DXF reader, then walks
// and measures every layout of what was read (texts laid out first): a damaged file may fail
// with the reader's error, never crash, leak or run without end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_text_measure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  cadlib::TciDXFConverter c;
  try {
    cadlib::LoadDXF(c, text);
  } catch (const cadlib::EdxfReadError&) {
  }
  cadlib::MeasureTexts(&c, nullptr);  // multi-line texts laid out
  for (int i = 0; i < c.LayoutsCount(); ++i) (void)c.IteratedExtents(i);
  return 0;
}
