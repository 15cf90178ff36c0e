// QZCAD8 entry point (placeholder until the window comes): sets up the main
// form's state and the settings store from the program folder, then ends.
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "shell/config_dlg.h"
#include "shell/main_form.h"

namespace {

bool WindowSystemPresent() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

}  // namespace

int main() {
  qz::TMainForm mainForm;
  qz::MainForm = &mainForm;
  mainForm.FormCreate();  // program folder, ini path, language, DRAW folders

  qz::TConfigDlg configDlg;
  qz::ConfigDlg = &configDlg;
  configDlg.FormCreate();  // settings
  mainForm.FormShow();

  // With no window to show them in, the messages of the start go to stderr.
  for (const auto& box : platform::HeadlessResponder().shown)
    std::fprintf(stderr, "%s\n", platform::Cp932ToUtf8(box.text).c_str());

  if (!WindowSystemPresent())
    std::printf("QZCAD8: no window system (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM unset); exiting.\n");
  else
    std::printf("QZCAD8 %s: settings and language loaded; the main window is not built yet.\n",
                platform::Cp932ToUtf8(mainForm.VersionText).c_str());

  qz::ConfigDlg = nullptr;
  qz::MainForm = nullptr;
  return 0;
}
