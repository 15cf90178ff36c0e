#include "shell/window/shell_tab.h"

#include "appstate/text_utils.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/shell_controls.h"
#include "platform/shell_open.h"
#include "platform/special_folders.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/files/file_commands.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

using platform::ShellViewStyle;

const char* const kViewButtons[] = {"ShellIconViewButton", nullptr, "ShellListViewButton", "ShellReportViewButton"};

template <typename T>
T* Named(TMainForm& form, const char* name) {
  return dynamic_cast<T*>(FindMainComponent(form, name));
}

std::string HomeFolder() {
  const std::string home = platform::FromNativePath(platform::SpecialFolderPath(platform::SpecialFolder::kHome));
  return home.empty() ? "/" : home;
}

// The list's style as its button shows it.
void ShowViewStyle(TMainForm& form, int style) {
  if (platform::ShellList* list = ShellListOf(form)) list->SetViewStyle(static_cast<ShellViewStyle>(style));
  for (int i = 0; i < 4; ++i)
    if (kViewButtons[i])
      if (auto* b = Named<platform::ToolButton>(form, kViewButtons[i])) b->SetDown(i == style);
}

platform::FolderDialog& FolderDialogOf(TMainForm& form) {
  if (auto* d = Named<platform::FolderDialog>(form, "RzSelectFolderDialog")) return *d;
  auto* d = new platform::FolderDialog(&form);
  d->SetName("RzSelectFolderDialog");
  return *d;
}

}  // namespace

platform::ShellList* ShellListOf(TMainForm& form) { return Named<platform::ShellList>(form, "RzShellList"); }
platform::ShellTree* ShellTreeOf(TMainForm& form) { return Named<platform::ShellTree>(form, "RzShellTree"); }

void ShellHomeButtonClick(TMainForm& form) {
  platform::ShellList* list = ShellListOf(form);
  if (!list) return;
  const std::string home = ConfigDlg ? ConfigDlg->ShellHomeFolder : HomeFolder();
  // A home folder that is gone leaves the list where it is.
  if (!list->SetFolder(home)) platform::Beep();
}

void ShellFoldaUpButtonClick(TMainForm& form) {
  if (platform::ShellList* list = ShellListOf(form)) list->GoUp();
}

void ShellSelectFoldaButtonClick(TMainForm& form) {
  platform::ShellList* list = ShellListOf(form);
  if (!list) return;
  platform::FolderDialog& dialog = FolderDialogOf(form);
  dialog.SelectedPathName = list->Folder();
  if (!dialog.Execute()) return;
  if (!list->SetFolder(dialog.SelectedPathName)) platform::Beep();
}

void ShellViewButtonClick(TMainForm& form, int style) { ShowViewStyle(form, style); }

void ShellListOpenFile(TMainForm& form, const std::string& path) {
  if (OpensFile(path)) {
    OpenDrawingFile(form, path);
    return;
  }
  if (!platform::OpenDocument(platform::ToNativePath(path)).ok)
    ShowErrorText(path + "\n" + platform::Jp("このファイルを開くプログラムがありません。"));
}

void InstallShellTab(TMainForm& form) {
  platform::ShellList* list = ShellListOf(form);
  platform::ShellTree* tree = ShellTreeOf(form);
  if (!list || !tree) return;
  TMainForm* f = &form;
  list->OnFolderChange = [tree, list](platform::Component*) { tree->SetFolder(list->Folder()); };
  list->OnOpenFile = [f](platform::Component*, const std::string& path) { ShellListOpenFile(*f, path); };
  tree->OnChange = [tree, list](platform::Component*) {
    if (list->Folder() != tree->Folder()) list->SetFolder(tree->Folder());
  };
  const std::pair<const char*, void (*)(TMainForm&)> buttons[] = {
      {"ShellHomeButton", ShellHomeButtonClick},
      {"ShellFoldaUpButton", ShellFoldaUpButtonClick},
      {"ShellSelectFoldaButton", ShellSelectFoldaButtonClick}};
  for (const auto& [name, run] : buttons)
    if (auto* b = Named<platform::ToolButton>(form, name))
      b->OnClick = [f, run = run](platform::Component*) { run(*f); };
  for (int style = 0; style < 4; ++style) {
    if (!kViewButtons[style]) continue;
    if (auto* b = Named<platform::ToolButton>(form, kViewButtons[style])) {
      b->SetGroupIndex(1);
      b->OnClick = [f, style](platform::Component*) { ShellViewButtonClick(*f, style); };
    }
  }
  list->SetFolder(HomeFolder());
  ShowViewStyle(form, 0);
}

void ReadShellSettings(TMainForm& form, platform::TIniFile& ini) {
  platform::ShellList* list = ShellListOf(form);
  if (!list) return;
  // A folder that is not there (a Windows drive, a removed folder) gives
  // the home folder.
  if (!list->SetFolder(ini.ReadString("CONFIG", "ShellFolder", HomeFolder()))) list->SetFolder(HomeFolder());
  int style = ini.ReadInteger("CONFIG", "ShellViewStyle", 0);
  if (style < 0 || style > 3) style = 0;
  ShowViewStyle(form, style);
}

void WriteShellSettings(TMainForm& form, platform::TIniFile& ini) {
  platform::ShellList* list = ShellListOf(form);
  if (!list) return;
  ini.WriteString("CONFIG", "ShellFolder", list->Folder());
  ini.WriteInteger("CONFIG", "ShellViewStyle", static_cast<int>(list->ViewStyle()));
}

}  // namespace qz
