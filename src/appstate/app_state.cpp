// The readers of the installed stores.
#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"

namespace qz {

namespace {

class DefaultMainState : public MainWindowState {};

// What the lower layers read when no settings store is installed: the
// settings' own defaults for the pens, the palette and the [DIM] sizes.
SettingsState MakeDefaultSettings() {
  SettingsState s;
  s.PenPalette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
                  0x8000C0, 0x4080C0, 0x0080FF, 0x80C080, 0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080,
                  0x008000, 0xFFFFFF, 0xC00000, 0xDEC4B0, 0xCBC0FF, 0x00D7FF, 0xB469FF, 0xEBCE87,
                  0x4763FF, 0xC0C0C0, 0x808000, 0x008000, 0x808080};
  s.AutoPenLine = 0;
  s.AutoPenDim = 3;
  s.AutoPenText = 12;
  s.AutoPenMark = 9;
  s.ArrowLen = 2.5;
  s.ArrowWidth = 1.0;
  s.DimDotDia = 2.0;
  s.DimOutLen = 5.0;
  s.DimOverLen = 2.0;
  s.DimSpace = 1.0;
  s.DimTextShift = 0.5;
  s.DimCharSize = 3.2;
  // Without a settings dialog there is no input method to switch off.
  s.ImeOffCheck = false;
  return s;
}

}  // namespace

std::string SettingsState::DrawFolderPath(std::string_view name) const {
  return Ro7Folder + "\\" + std::string(name);
}
std::string SettingsState::SymbolFolderPath(std::string_view name) const {
  return SymbolFolder + "\\" + std::string(name);
}
std::string SettingsState::TitleFolderPath(std::string_view name) const {
  return TitleFolder + "\\" + std::string(name);
}

const SettingsState& Settings() {
  static const SettingsState defaults = MakeDefaultSettings();
  return InstalledSettings ? *InstalledSettings : defaults;
}

MainWindowState& MainState() {
  if (InstalledMainState) return *InstalledMainState;
  static DefaultMainState absent;
  absent = DefaultMainState();
  return absent;
}

std::string ProgramPath(std::string_view name) {
  std::string path = MainState().ProgramFolder;
  path.append(name);
  return path;
}

std::string UserPath(std::string_view name) {
  std::string path = MainState().DocumentFolder();
  path.append(name);
  return path;
}

std::string DataPath(std::string_view name) {
  std::string path = MainState().NoteFolder();
  path.append(name);
  return path;
}

}  // namespace qz
