// Feeds arbitrary bytes to the panel's SXF reader and reads every entity back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/cadpanel/cad_panel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::TCADPanel panel;
  std::string error;
  panel.LoadSxfBytes(std::string_view(reinterpret_cast<const char*>(data), size), error);
  for (int i = 0; i < panel.GetEntityCount(); ++i) {
    qz::PanelEntityAttr at;
    panel.GetEntityAttr(i, at);
    const auto& e = panel.Entity(i);
    for (int k = 0; k < 4; ++k) {
      qz::TDPoint p;
      panel.GetDPoint(e.P[k], p);
    }
  }
  return 0;
}
