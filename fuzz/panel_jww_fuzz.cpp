// Feeds arbitrary bytes to the JWW reader and its conversion into the CAD
// preview panel, and reads every entity back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/jww_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qz::JWWHead head;
  try {
    qz::ReadJwwHeaderBytes(bytes, head);
  } catch (const qz::JwwReadError&) {
  }
  qz::TCADPanel panel;
  std::string error;
  panel.LoadJwwBytes(bytes, error);
  for (int i = 0; i < panel.GetEntityCount(); ++i) {
    qz::PanelEntityAttr at;
    panel.GetEntityAttr(i, at);
  }
  return 0;
}
