#pragma once
// MainWindowState: the main window's state that the lower layers read and
// write (the running command and its step, the repeat value, the chosen
// pen, line type and width, the dimension value scale, the program folder,
// the title and the language table). TMainForm (shell) derives from it, so
// shell code reads the same names on MainForm; the lower layers reach the
// installed state through MainState(). Texts are CP932.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

class MainWindowState {
 public:
  // One entry of the language table.
  struct tgMessageBuf {
    int32_t Id = 0;
    std::string Text;
  };

  /// Fills MessageTable from ProgramFolder + "Lang\" + the `Language` key of
  /// CONFIG (default "Japanese.txt"). A missing file or a line whose id is
  /// not six hex digits ends the loading with "Language Files Not Found..."
  /// (exclamation icon, TitleText as title); entries read before stay.
  void LoadLanguageFile();

  std::vector<tgMessageBuf> MessageTable;
  std::string ProgramFolder;  // the shipped data, ends with a separator
  // The user's folders (each ends with a separator; empty: the program
  // folder, as a program kept in one writable folder has it): the settings
  // (QZCAD8.ini), the sticky note and element clipboard files, and the
  // drawings with the user's DXF, NC, symbol, frame, script and post folders.
  std::string ConfigFolder;
  std::string DataFolder;
  std::string UserFolder;
  std::string TitleText;      // language text 16
  std::string IniPath;        // SettingsFolder() + "QZCAD8.ini"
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
  std::string FontComboBoxValue;  // base font shown

  /// The folders above, the program folder standing in for an empty one.
  const std::string& SettingsFolder() const { return ConfigFolder.empty() ? ProgramFolder : ConfigFolder; }
  const std::string& NoteFolder() const { return DataFolder.empty() ? ProgramFolder : DataFolder; }
  const std::string& DocumentFolder() const { return UserFolder.empty() ? ProgramFolder : UserFolder; }

 protected:
  MainWindowState() = default;
  ~MainWindowState() = default;
  MainWindowState(const MainWindowState&) = default;
  MainWindowState& operator=(const MainWindowState&) = default;
};

/// The slot of the installed main-window state; the shell's MainForm handle
/// fills it (use that, not the slot).
inline MainWindowState* InstalledMainState = nullptr;

/// The installed main-window state. Without a main window, a state with
/// every value at its default, made afresh on each call (so what a command
/// writes there is not kept).
MainWindowState& MainState();

/// MainState().ProgramFolder + name; names use "\" separators, which the
/// platform path helpers map when the file is opened.
std::string ProgramPath(std::string_view name);
/// The same in the user's folder (drawings, symbols, frames, scripts, posts).
std::string UserPath(std::string_view name);
/// The same in the folder of the sticky note and the element clipboard files.
std::string DataPath(std::string_view name);

}  // namespace qz
