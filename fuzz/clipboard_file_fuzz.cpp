// Feeds arbitrary bytes as the element clipboard file "DERO8.DAT" to the
// paste and to the paste preview's reader, and as the page clipboard file
// "DERO8P.DAT" to the page paste, each into a drawing that already holds a
// line. A paste that fails leaves that drawing as it was; every paste says
// one thing at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "document/mdi_child.h"
#include "files/clipboard_files.h"
#include "platform/dialogs.h"
#include "shell/window/main_form.h"
#include "scratch_folder.h"

namespace {

qz::TMainForm& Form() {
  static qz::TMainForm* form = [] {
    const std::string tmpl = fuzz_support::MakeScratchFolder("qz-clipboard-fuzz");
    auto* f = new qz::TMainForm;
    f->ProgramFolder = std::string(tmpl) + "/";
    qz::MainForm = f;
    return f;
  }();
  return *form;
}

void Put(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Form();
  auto& shown = platform::HeadlessResponder().shown;

  Put(qz::ClipboardFilePath(), data, size);
  {
    shown.clear();
    qz::TMDIChild doc;
    doc.AddLine(1, 0, 1, 0, 0, 10, 0, 0);
    const int pasted = qz::PasteClipboardFile(doc, 5, 5);
    if (shown.size() > 1) std::abort();
    if (pasted == 0 && doc.ElementCount != 1) std::abort();
    if (pasted > 0 && doc.ElementCount != 1 + pasted) std::abort();
    qz::TMDIChild preview;
    const int read = qz::LoadClipboardElements(preview, 5, 5);
    if (pasted > 0 && read != pasted) std::abort();
  }

  Put(qz::PageClipboardFilePath(), data, size);
  {
    shown.clear();
    qz::TMDIChild doc;
    doc.AddLine(1, 0, 1, 0, 0, 10, 0, 0);
    const int pages = doc.PageCount();
    const int ok = qz::ReadPageClipboardFile(doc);
    if (shown.size() > 1) std::abort();
    if (!ok && (doc.PageCount() != pages || doc.ElementCount != 1)) std::abort();
    if (ok && doc.PageCount() != pages + 1) std::abort();
  }
  return 0;
}
