#pragma once
// TMainForm: the main window's state that the rest of the application reads
// (program folder, ini path, language table, the running command, the
// repeat value, ...). For now it holds data only; the window itself is
// built on top of it later. Texts are CP932.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/mru_files.h"

namespace qz {

class MainWindowControls;

class TMainForm {
 public:
  // One entry of the language table.
  struct tgMessageBuf {
    int32_t Id = 0;
    std::string Text;
  };

  TMainForm() = default;
  virtual ~TMainForm() = default;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  /// The window-less steps of the create handler: ProgramFolder := the
  /// executable's folder, then InitFromProgramFolder().
  void FormCreate();
  /// The create handler after ProgramFolder is set: IniPath, the language
  /// table, TitleText, the recent files, the initial values and the DRAW and
  /// DRAW\BACKUP folders (with a message when one cannot be made).
  void InitFromProgramFolder();
  /// Fills MessageTable from ProgramFolder + "Lang\" + the `Language` key of
  /// CONFIG (default "Japanese.txt"). A missing file or a line whose id is
  /// not six hex digits ends the loading with "Language Files Not Found..."
  /// (exclamation icon, TitleText as title); entries read before stay.
  void LoadLanguageFile();
  /// Makes ProgramFolder + "DRAW" and "DRAW\BACKUP" when missing; a failure
  /// shows "Cannot create DRAW directory..." or "Cannot create DRAW\BACKUP
  /// directory...". Returns false when a folder could not be made.
  bool MakeDrawFolders();
  /// The window-less steps of the show handler: EnglishUI (text 0x90 holds
  /// "English"), VersionText and Caption, the first command (1000, step 0,
  /// "LineButton") and DrawFolder (the settings' Ro7Folder when ConfigDlg
  /// exists).
  void FormShow();
  /// The writes of the destroy handler that need no window: the recent files
  /// to section "FileHistory".
  void SaveOnDestroy();

  int Tag = 844;           // version number
  int32_t StatusBarTag = 0;  // build number shown as ".b<n>" when not 0
  std::string Caption;

  std::vector<tgMessageBuf> MessageTable;
  std::string ProgramFolder;  // executable's folder, ends with a separator
  std::string TitleText;      // language text 16
  std::string IniPath;        // ProgramFolder + "QZCAD8.ini"
  std::string PressedButtonName;
  std::string DrawFolder;
  int32_t CurrentCommand = 0;
  int32_t CurrentStep = 0;
  int32_t ChosenLineType = 0;
  int32_t ChosenWidth = 1;
  int32_t ChosenColor = -1;
  double DimValueScale = 1.0;
  uint8_t EnglishUI = 0;
  uint8_t RepeatOn = 0;
  uint8_t ScreenResized = 1;
  uint8_t MovieRunning = 0;
  double RepeatValue = 0;
  int32_t SavedStep = 0;
  int32_t SavedRubberMode = 0;
  uint32_t SavedPickMask = 0;
  uint32_t SavedInputFlags = 0;
  std::string VersionText;
  std::string SavedPrompt;
  int16_t SavedCursor = 0;

  TMRUFiles MRUFiles;
  /// The window's command controls (tool buttons, input box, status bar),
  /// or null while none are built.
  MainWindowControls* Controls = nullptr;

  // State of the window's controls that the settings store updates.
  bool ShowHint = true;                             // the window's hint switch
  bool Panel1Visible = true;                        // attribute panel shown
  std::vector<std::string> InputComboBoxItems;      // quick texts offered
  std::vector<std::string> millWorkHeightComboItems;  // material thicknesses
  std::string FontComboBoxValue;                    // base font shown
};

/// The one main window (tests create their own and set it).
extern TMainForm* MainForm;

/// "Ver" + tag with "." after its first digit (844 gives "Ver8.44"), plus
/// ".b" and the build number when that is not 0.
std::string MakeVersionText(int tag, int32_t build);

/// MainForm->ProgramFolder + name; names use "\" separators, which the
/// platform path helpers map when the file is opened.
std::string ProgramPath(std::string_view name);

}  // namespace qz
