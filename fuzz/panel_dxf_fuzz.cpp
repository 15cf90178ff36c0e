// Feeds arbitrary bytes to the CAD preview panel's DXF reader, twice into
// the same panel (the reader adds to what the panel holds), the second time
// as a file (which must end with its EOF group), and reads every entity
// back. No other file is ever opened: the bytes have no folder for a
// reference to be found in, and the file is read with references off (a
// path the input names could lead anywhere from the scratch folder).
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
  static const std::string folder = fuzz_support::MakeScratchFolder("qz-panel-dxf-fuzz") + "/";
  static const bool cleanup = std::atexit(&RemoveFolder) == 0;
  (void)cleanup;
  return folder;
}

// The line number that ends a reader's error text.
std::string LineOf(const std::string& error) {
  const std::size_t colon = error.rfind(':');
  return colon == std::string::npos ? error : error.substr(colon + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::TCADPanel panel;
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  panel.LoadDxfBytes(bytes, error);
  const std::string path = Folder() + "in.dxf";
  {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string first = error;
  // Without a folder no reference finds its file, so none is refused as
  // leading back.
  if (!panel.XRefCycles.empty()) std::abort();
  panel.FollowXRefs = false;
  panel.LoadDxf(path, error);
  if (!panel.XRefNotFound.empty() || !panel.XRefCycles.empty()) std::abort();
  std::remove(path.c_str());
  // A file is read as its bytes are, and fails where they fail or at its
  // end (a file that ends there is said to be cut short, with the line).
  if (!first.empty() && (error.empty() || LineOf(error) != LineOf(first))) std::abort();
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
