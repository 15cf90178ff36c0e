// Runs what a parse gives through a repaint and a save: the first byte
// chooses a version-8 drawing, a title frame on the page or a symbol placed
// on it; the rest are the file's bytes after its magic. A drawing read is
// repainted, saved and read again (the saved file must read); frames and
// symbols are drawn through the renderer's own reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "document/mdi_child.h"
#include "files/drawing_file_v8.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "render/file_cache.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/view_transform.h"
#include "shell/dialogs/config_dlg.h"
#include "scratch_folder.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string tmpl = fuzz_support::MakeScratchFolder("qz-round-trip-fuzz");
    auto* config = new qz::TConfigDlg;
    config->TitleFolder = tmpl;
    config->SymbolFolder = tmpl;
    qz::ConfigDlg = config;
    return std::string(tmpl) + "/";
  }();
  return folder;
}

void Put(const std::string& path, const char* magic, std::size_t magicSize, const std::uint8_t* data,
         std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(magic, static_cast<std::streamsize>(magicSize));
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Repaint(qz::TMDIChild& doc) {
  platform::Bitmap image(320, 240);
  platform::Bitmap offscreen(320, 240);
  qz::ScreenRenderer renderer(doc, image.GetCanvas(), &offscreen);
  qz::SetClientArea(doc, 320, 240, false);
  qz::ZoomToFit(doc);
  qz::RepaintPage(doc, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string& folder = Folder();
  platform::HeadlessResponder().shown.clear();
  qz::ClearFileCache();
  const int which = data[0] % 3;
  ++data, --size;
  auto doc = std::make_unique<qz::TMDIChild>();
  if (which == 0) {
    Put(folder + "in.ra8", "QZDRAW V8", 10, data, size);
    if (!qz::ReadDrawingV8(*doc, folder + "in.ra8")) return 0;
  } else if (which == 1) {
    Put(folder + "FRAME.WK8", "QZTITLE V8", 11, data, size);
    doc->Pages[0].FrameFile = "FRAME.WK8";
  } else {
    Put(folder + "PART.QS7", "QZSYMBOL V7", 12, data, size);
    doc->AddSymbol(10, 10, 0.5, 2.0, "PART.QS7", 0);
  }
  Repaint(*doc);
  if (!qz::WriteDrawingV8(*doc, folder + "out.ra8")) std::abort();
  auto back = std::make_unique<qz::TMDIChild>();
  if (!qz::ReadDrawingV8(*back, folder + "out.ra8")) std::abort();
  Repaint(*back);
  return 0;
}
