// The settings command and the batch conversion of old symbol and
// title-frame files, on the Tools menu and the file bar.
#include <functional>
#include <string>

#include "appstate/language_table.h"
#include "files/symbol_file.h"
#include "files/title_frame_file.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/dialogs/config_dlg_window.h"
#include "shell/window/main_form.h"

namespace qz {

std::function<void(platform::ToolButton&)>& ScriptButtonHook() {
  static std::function<void(platform::ToolButton&)> hook;
  return hook;
}

namespace {

// The result of a batch conversion: the count and its text, then the files
// left alone because their new name was taken.
void ReportConversion(TMainForm& form, const FolderConversion& result, int textId) {
  std::string text = std::to_string(result.Converted) + GetLangText(&form, textId);
  if (!result.Skipped.empty()) {
    text += "\r\n\r\n" + platform::Jp("変換先のファイルが既にあるため、次のファイルは変換しませんでした：");
    for (const std::string& name : result.Skipped) text += "\r\n" + name;
  }
  platform::MessageBox(text, form.TitleText, platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Asks for the folder of a conversion: the notice first, then the chooser.
bool ChooseFolder(TMainForm& form, const std::string& start, int titleId, int noticeId, std::string& folder) {
  platform::FolderDialog dialog(nullptr);
  dialog.SelectedPathName = start;
  dialog.Title = GetLangText(&form, titleId);
  platform::MessageBox(GetLangText(&form, noticeId), form.TitleText, platform::MB_OK | platform::MB_ICONINFORMATION);
  if (!dialog.Execute()) return false;
  folder = dialog.SelectedPathName;
  return true;
}

template <class Convert>
void RunConversion(TMainForm& form, const std::string& start, int titleId, int noticeId, int resultId,
                   Convert convert) {
  std::string folder;
  if (!ChooseFolder(form, start, titleId, noticeId, folder)) return;
  const int cursor = platform::Screen::Cursor();
  platform::Screen::SetCursor(platform::crHourGlass);
  const FolderConversion result = convert(folder);
  platform::Screen::SetCursor(cursor);
  ReportConversion(form, result, resultId);
}

}  // namespace

void SymbolConvertItemClick(TMainForm& form) {
  RunConversion(form, ConfigDlg ? ConfigDlg->SymbolFolder : std::string(), 0x40410, 0x40420, 0x40430,
                [](const std::string& folder) { return ConvertSymbolFolder(folder); });
}

void TitleConvertItemClick(TMainForm& form) {
  RunConversion(form, ConfigDlg ? ConfigDlg->TitleFolder : std::string(), 0x40510, 0x40520, 0x40530,
                [](const std::string& folder) { return ConvertTitleFrameFolder(folder); });
}

void InstallConfigCommands(TMainForm& form) {
  auto* config = dynamic_cast<platform::Action*>(form.FindComponent("AcConfig"));
  if (config) {
    config->OnExecute = [](platform::Component*) {
      if (ConfigDlg) ConfigDlg->Execute();
    };
    config->SetEnabled(true);
    if (auto* item = dynamic_cast<platform::MenuItem*>(FindMainComponent(form, "EnvItem"))) {
      item->SetAction(config);
      item->SetEnabled(true);
    }
    if (auto* button = dynamic_cast<platform::ToolButton*>(FindMainComponent(form, "EnvButton"))) {
      button->SetAction(config);
      button->SetEnabled(true);
    }
  }
  TMainForm* f = &form;
  const std::pair<const char*, void (*)(TMainForm&)> items[] = {{"SymbolConvertItem", &SymbolConvertItemClick},
                                                                 {"TitleConvertItem", &TitleConvertItemClick}};
  for (const auto& [name, run] : items)
    if (auto* item = dynamic_cast<platform::MenuItem*>(FindMainComponent(form, name))) {
      item->OnClick = [f, run = run](platform::Component*) { run(*f); };
      item->SetEnabled(true);
    }
}

}  // namespace qz
