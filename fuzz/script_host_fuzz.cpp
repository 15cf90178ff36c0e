// Feeds arbitrary bytes to the program's script host as a script file: the
// SYSTEM unit's functions run against a drawing (with a step limit, and a
// stop request after a number of message pumps so that waiting functions
// and Delay end), and every line goes through the script highlighter. The
// functions that write files are taken out of the unit first, and a run may
// take at most 256 MB (well inside the fuzzer's own memory limit).
#include <cstddef>
#include <cstdint>
#include <string>

#include "appstate/settings_state.h"
#include "document/mdi_child.h"
#include "platform/text_editor.h"
#include "script/host/script_highlighter.h"
#include "script/host/script_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static qz::SettingsState settings = [] {
    qz::SettingsState s = qz::Settings();
    s.ScriptMemoryLimit = 256;
    return s;
  }();
  qz::InstalledSettings = &settings;
  qz::TMDIChild window;
  platform::TextEditor editor(nullptr);
  qz::ScriptHost host;
  int pumps = 0;
  host.Hooks.ActiveWindow = [&] { return &window; };
  host.Hooks.Editor = [&] { return &editor; };
  host.Hooks.ProcessMessages = [&] {
    if (++pumps > 50) host.Stop();
  };
  auto uses = host.Engine().OnUses;
  host.Engine().OnUses = [uses](void* id, qz::script::TScPasScript* e, const std::string& unit) {
    const int r = uses(id, e, unit);
    // A removed procedure is the remover's to release.
    if (qz::script::TProcedure* p = e->GetFunction("EditorSave"); p && e->RemoveFunction(p)) delete p;
    return r;
  };
  host.Engine().SetStepLimit(20000);
  host.Run(text);

  qz::ScriptHighlighter highlighter;
  int range = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    (void)highlighter.ScanLine(text.substr(start, end - start), range);
    start = end + 1;
  }
  return 0;
}
