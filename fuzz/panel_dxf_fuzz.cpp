// Feeds arbitrary bytes to the CAD preview panel's DXF reader, twice into
// the same panel (the reader adds to what the panel holds), and reads every
// entity back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/cadpanel/cad_panel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::TCADPanel panel;
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  panel.LoadDxfBytes(bytes, error);
  panel.LoadDxfBytes(bytes, error);
  for (int i = 0; i < panel.GetEntityCount(); ++i) {
    qz::PanelEntityAttr at;
    panel.GetEntityAttr(i, at);
    const auto& e = panel.Entity(i);
    for (int k = 0; k < 4; ++k) {
      qz::TDPoint p;
      panel.GetDPoint(e.P[k], p);
    }
    if (e.Kind == qz::PK_POLYLINE || e.Kind == qz::PK_CURVE) (void)panel.PointList(e.P[0]).size();
  }
  return 0;
}
