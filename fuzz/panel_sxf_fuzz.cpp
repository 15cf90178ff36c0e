// Feeds arbitrary bytes to the panel's SXF reader, as bytes and as a file
// (which must end with its closing line), and reads every entity back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "files/cadpanel/cad_panel.h"
#include "scratch_folder.h"

namespace {

const std::string& Folder();
void RemoveFolder() { ::rmdir(Folder().c_str()); }

// The scratch folder of the run; it goes when the run ends (registered
// after the name is made, so the name outlives the removal).
const std::string& Folder() {
  static const std::string folder = fuzz_support::MakeScratchFolder("qz-panel-sxf-fuzz") + "/";
  static const bool cleanup = std::atexit(&RemoveFolder) == 0;
  (void)cleanup;
  return folder;
}

void ReadBack(const qz::TCADPanel& panel) {
  for (int i = 0; i < panel.GetEntityCount(); ++i) {
    qz::PanelEntityAttr at;
    panel.GetEntityAttr(i, at);
    const auto& e = panel.Entity(i);
    for (int k = 0; k < 4; ++k) {
      qz::TDPoint p;
      panel.GetDPoint(e.P[k], p);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qz::TCADPanel panel;
  std::string error;
  panel.LoadSxfBytes(bytes, error);
  ReadBack(panel);

  const std::string path = Folder() + "in.sfc";
  {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  qz::TCADPanel fromFile;
  std::string fileError;
  fromFile.LoadSxf(path, fileError);
  std::remove(path.c_str());
  // A file is read as its bytes are, and fails where they fail or at its end.
  if (!error.empty() && fileError != error) std::abort();
  if (fromFile.GetEntityCount() != panel.GetEntityCount()) std::abort();
  ReadBack(fromFile);
  return 0;
}
