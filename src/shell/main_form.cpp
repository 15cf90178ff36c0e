// TMainForm: the window-less parts of the main window's create, show and
// destroy handlers.
#include "shell/main_form.h"

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/config_dlg.h"
#include "shell/language_table.h"

namespace qz {

TMainForm* MainForm = nullptr;

std::string ProgramPath(std::string_view name) {
  std::string path = MainForm ? MainForm->ProgramFolder : std::string();
  path.append(name);
  return path;
}

std::string MakeVersionText(int tag, int32_t build) {
  std::string digits = std::to_string(tag);
  std::string text = "Ver" + digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  if (build != 0) text += ".b" + std::to_string(build);
  return text;
}

void TMainForm::FormCreate() {
  ProgramFolder = platform::ExecutableFolder();
  InitFromProgramFolder();
}

void TMainForm::InitFromProgramFolder() {
  IniPath = ProgramFolder + "QZCAD8.ini";
  LoadLanguageFile();
  TitleText = GetLangText(this, 16);
  MRUFiles.LoadFromIni(IniPath, "FileHistory");
  DimValueScale = 1.0;
  ChosenLineType = 0;
  ChosenWidth = 1;
  ChosenColor = -1;
  MovieRunning = 0;
  ScreenResized = 1;
  MakeDrawFolders();
}

bool TMainForm::MakeDrawFolders() {
  if (platform::DirectoryExists(ProgramFolder + "DRAW\\BACKUP")) return true;
  if (!platform::DirectoryExists(ProgramFolder + "DRAW") &&
      !platform::ForceDirectories(ProgramFolder + "DRAW")) {
    platform::MessageBox("Cannot create DRAW directory...", TitleText, platform::MB_OK);
  }
  if (!platform::ForceDirectories(ProgramFolder + "DRAW\\BACKUP")) {
    platform::MessageBox("Cannot create DRAW\\BACKUP directory...", TitleText, platform::MB_OK);
    return false;
  }
  return true;
}

void TMainForm::FormShow() {
  EnglishUI = GetLangText(this, 0x90).find("English") != std::string::npos ? 1 : 0;
  VersionText = MakeVersionText(Tag, StatusBarTag);
  Caption = GetLangText(this, 0) + " " + VersionText;
  CurrentCommand = 1000;
  CurrentStep = 0;
  PressedButtonName = "LineButton";
  if (ConfigDlg) {
    DrawFolder = ConfigDlg->Ro7Folder;
    // The automatic backup writes into the drawing folder's "BackUp".
    if (!DrawFolder.empty()) platform::ForceDirectories(ConfigDlg->DrawFolderPath("BackUp"));
  }
}

void TMainForm::SaveOnDestroy() { MRUFiles.SaveToIni(IniPath, "FileHistory"); }

}  // namespace qz
