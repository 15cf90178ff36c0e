// Feeds arbitrary bytes to the preview of version-4 drawings, with and
// without the first-page limit, and reads every entity back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/cadpanel/cad_panel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool page0Only : {true, false}) {
    qz::TCADPanel panel;
    panel.LoadDo4PreviewBytes(bytes, page0Only);
    panel.FitToExtents();
    for (int i = 0; i < panel.GetEntityCount(); ++i) {
      qz::PanelEntityAttr at;
      panel.GetEntityAttr(i, at);
    }
  }
  return 0;
}
