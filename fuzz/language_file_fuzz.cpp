// Feeds arbitrary bytes to the language-file loader as Lang/Japanese.txt:
// it must fill the table or stop with its message, never crash, and every
// entry it keeps must carry an id of six hex digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "scratch_folder.h"
#include "platform/dialogs.h"
#include "appstate/language_table.h"
#include "shell/window/main_form.h"

namespace {

const std::string& ProgramFolder() {
  static const std::string folder = [] {
    std::string f = fuzz_support::MakeScratchFolder("qz-language-fuzz") + "/";
    if (system(("mkdir -p '" + f + "Lang'").c_str()) != 0) std::abort();
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = ProgramFolder();
  {
    std::ofstream out(folder + "Lang/Japanese.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::HeadlessResponder().Reset();
  qz::TMainForm form;
  form.ProgramFolder = folder;
  form.IniPath = folder + "QZCAD8.ini";
  form.LoadLanguageFile();
  for (const auto& entry : form.MessageTable) {
    if (entry.Id < 0 || entry.Id > 0xFFFFFF) std::abort();
    if (entry.Text.find("//") != std::string::npos) std::abort();
  }
  (void)qz::GetLangText(&form, 16);
  return 0;
}
