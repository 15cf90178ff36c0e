#pragma once
// TMainForm: the main window. It is an MDI frame form of the platform layer
// and holds the state the rest of the application reads (program folder, ini
// path, language table, the running command, the repeat value, ...) in its
// MainWindowState base (appstate), where the lower layers read it. Texts
// are CP932.
//
// Constructing it is cheap and builds no controls, so tests that only need
// the state create it as it is. BuildWindow() adds the form's components
// (menus, command tabs with their tool buttons, status bar, command input
// box, tool panel with page and layer areas) and binds the form events; the
// program and the window tests call it before FormCreate().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appstate/main_window_state.h"
#include "appstate/store_pointer.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "shell/files/mru_files.h"

namespace platform {
class ActionList;
class Action;
class ComboBox;
class MainMenu;
class MenuItem;
class Memo;
class PageControl;
class Panel;
class StringGrid;
class TabSheet;
class ToolBar;
class ToolButton;
}  // namespace platform

namespace qz {

class MainWindowControls;

/// What the main window asks of subsystems that come later. An empty seam
/// answers as though the subsystem were absent.
struct MainFormSeams {
  /// Opens a file by name (command line, drop, hand-over from a second
  /// copy). Unset: the main window beeps, since no reader is there.
  std::function<void(const std::string& path)> OpenDrawingFile;
};

/// The one set of main-window seams (tests set and clear them).
MainFormSeams& MainSeams();

class TMainForm : public platform::Form, public MainWindowState {
 public:
  TMainForm();
  ~TMainForm() override;
  const char* ClassName() const override { return "TMainForm"; }

  /// The form resource: menus, actions, bars, command tabs, tool buttons,
  /// status bar, input box, tool panel and the MDI client; binds OnShow,
  /// OnResize and OnCloseQuery. Sets Controls. Runs once.
  void BuildWindow();
  bool WindowBuilt() const { return window_built_; }

  /// The create handler: ProgramFolder := the shipped data beside the
  /// executable, the user's folders by the XDG rules
  /// (platform::LocateProgramFolders), then InitFromProgramFolder().
  void FormCreate();
  /// The create handler after the folders are set: the cursor table, the
  /// settings and note folders made, IniPath (in the settings folder), the
  /// language table, the two switches read from CONFIG (ShowCrossCursor,
  /// KbdShortCcut; only when the window is built), TitleText, the recent
  /// files, the initial values and the user's folders (MakeDrawFolders).
  void InitFromProgramFolder();
  /// With a user folder of its own: the folder made and the shipped SYMBOL,
  /// TITLE, Script and Post folders copied into it where it has none yet.
  /// Then "DRAW" and "DRAW\BACKUP" in the user folder when missing; a
  /// failure shows "Cannot create DRAW directory..." or "Cannot create
  /// DRAW\BACKUP directory...". Returns false when a folder could not be made.
  bool MakeDrawFolders();
  /// The show handler. Without a window: EnglishUI, VersionText and
  /// Caption, the first command's numbers and DrawFolder. With the window
  /// built, the whole handler in its order: ApplyLanguage, the settings on
  /// the buttons, the off-screen image, the command-line file, dropped files
  /// accepted, the frame list, ..., the line command started, the tool
  /// panel from CONFIG, the sticky note from "Fusen.txt". Runs once.
  void FormShow();
  /// The resize handler: Panel6 height 610, ScreenResized := 1.
  void FormResize();
  /// The destroy handler: with the window built, the CONFIG keys of the
  /// window and panels, the quick buttons removed, the recent files, and
  /// the sticky note to "Fusen.txt"; without it, the recent files only.
  /// The destructor runs it once when the window was shown.
  void FormDestroy();
  /// The recent files to section "FileHistory".
  void SaveOnDestroy();
  /// A file handed over by a second copy (kind 1 = open this path, up to a
  /// NUL; other kinds and an empty path open nothing).
  void CopyDataReceived(uint32_t kind, const std::string& data);
  /// Files dropped from the desktop, opened in the drop's order.
  void FilesDropped(const std::vector<std::string>& files);
  /// Empties WakuNameCombo and adds every "*.wk8" of the title-frame folder.
  void FillFrameList();

  int32_t StatusBarTag = 0;  // build number shown as ".b<n>" when not 0
  /// The program's arguments after its name (the first is opened on show).
  std::vector<std::string> CommandLineArgs;

  /// Quick-symbol buttons by slot (null where none); script buttons are
  /// made by the settings store.
  std::vector<platform::ToolButton*> QuickSymbolButtons = std::vector<platform::ToolButton*>(32);
  /// The pictures of the quick-symbol buttons (each symbol's ".BMP").
  platform::ImageList QuickSymbolImageList{24, 24};
  std::vector<platform::ToolButton*> ScriptButtons = std::vector<platform::ToolButton*>(50);
  /// The drawing window deactivated last (used by the activation rule).
  const void* LastDeactivatedChild = nullptr;

  TMRUFiles MRUFiles;
  /// The window's command controls (tool buttons, input box, status bar),
  /// or null while none are built.
  MainWindowControls* Controls = nullptr;

  // State of the window's controls that the settings store updates.
  bool ShowHint = true;                             // the window's hint switch
  bool Panel1Visible = true;                        // attribute panel shown
  std::vector<std::string> InputComboBoxItems;      // quick texts offered
  std::vector<std::string> millWorkHeightComboItems;  // material thicknesses

  // ---- components of the built window (null before BuildWindow)
  platform::MainMenu* MainMenu1 = nullptr;
  platform::MenuItem* WindowItem = nullptr;
  platform::ActionList* ActionList1 = nullptr;
  platform::Panel* ToolBarPanel = nullptr;   ///< top: file, attribute and snap bars
  platform::Panel* InputPanel = nullptr;     ///< bottom: input box and its buttons
  platform::Panel* ToolPanel = nullptr;      ///< right: the tool panel
  platform::PageControl* ToolPanelTabs = nullptr;
  platform::Panel* Panel6 = nullptr;         ///< the page tab's page area
  platform::Panel* RzSizePanel3 = nullptr;   ///< the shell tab's folder area
  platform::StringGrid* PageGrid = nullptr;
  platform::StringGrid* LayerGrid = nullptr;
  platform::ComboBox* WakuNameCombo = nullptr;
  platform::Memo* FusenMemo = nullptr;
  platform::ToolBar* QuickSymbolToolBar = nullptr;
  /// The off-screen image drawing windows repaint into (screen size, made
  /// by the first repaint).
  platform::Bitmap TempImage;

 private:
  void BindEvents();
  void LabelButtons();
  void ApplySettingsToButtons();
  void StartFirstCommand();
  void ReadToolPanelSettings();
  void MakeQuickSymbolButtons();
  void RemoveQuickButtons();
  bool window_built_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
  std::unique_ptr<MainWindowControls> own_controls_;
};

/// The one main window (tests create their own and set it).
inline StorePointer<TMainForm, MainWindowState, InstalledMainState> MainForm;

/// "Ver" + tag with "." after its first digit (844 gives "Ver8.44"), plus
/// ".b" and the build number when that is not 0.
std::string MakeVersionText(int tag, int32_t build);


/// The component of that name anywhere in the main window (its own
/// components, the command controls and what they own), or null.
platform::Component* FindMainComponent(const TMainForm& form, std::string_view name);

}  // namespace qz
