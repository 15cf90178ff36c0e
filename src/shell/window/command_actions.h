#pragma once
// The main window's command controls and the command action: the tool
// buttons whose Tag is a command number, the temporary commands that
// interrupt a drawing command and RestoreCommand that gives it back, the
// repeat value, the attribute buttons (line type, width, pen), the option
// buttons of the dimension and annotation commands, the display toggles,
// the drop-down command buttons, the command tabs and the shortcut switch.
// MainWindowControls holds the components as plain platform components so
// that everything runs headless; the main window's form places them.
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appstate/window_seams.h"
#include "platform/component.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/status_bar.h"
#include "platform/timer.h"
#include "platform/tool_bar.h"

namespace qz {

class TMDIChild;
class TMainForm;
class TEasyCalc;

class MainWindowControls : public platform::Component {
 public:
  MainWindowControls();
  ~MainWindowControls() override;
  const char* ClassName() const override { return "TMainWindowControls"; }

  /// The tool button (command, attribute, option, toggle or snap button) of
  /// that name, or null.
  platform::ToolButton* Button(std::string_view name) const;
  /// The menu item of that name, or null.
  platform::MenuItem* Item(std::string_view name) const;

  platform::StatusBar* StatusBar;        ///< 12 panels
  platform::ComboBox* InputComboBox;     ///< the command input box
  platform::ComboBox* TextSizeCombo;
  TEasyCalc* EasyCalc;
  platform::PageControl* CommandPanel;   ///< the 13 command tabs
  platform::PopupMenu* ArrowMenu;        ///< Arrow0Item .. Arrow8Item
  platform::PopupMenu* DimRoundMenu;     ///< DimRoundItem0, MenuItem2 .. MenuItem6
  platform::PopupMenu* DimRuisinMenu;    ///< DimRuisinHItem, DimRuisinVItem, DimRuisinDItem
  platform::PopupMenu* KikaKousaMenu;    ///< KikaKousa0Item .. KikaKousa14Item
  platform::Timer* RuisinTimer;
  platform::Timer* KikaKousaTimer;

  /// The active drawing window, or null when none is open.
  TMDIChild* ActiveChild = nullptr;
  /// Every open drawing window.
  std::vector<TMDIChild*> OpenChildren;
  /// Whether the command input box has the keyboard focus.
  bool InputBoxFocused = false;
  /// Set after a quick-symbol button; the symbol command then resumes at step 2.
  std::uint8_t QuickSymbolPending = 0;
  std::string CurrentSymbolName;

  /// Opens `window` as a drawing window (it becomes the active one).
  void AddChild(TMDIChild* window);
  /// Forgets a closed window; the last opened of the others becomes active.
  void RemoveChild(TMDIChild* window);

 private:
  platform::ToolButton* MakeButton(const std::string& name, std::intptr_t tag,
                                   int groupIndex = 0);
  /// Binds a button the commands read to its place in MainToolSwitches().
  void MirrorButton(platform::ToolButton& button);
  platform::MenuItem* MakeItem(platform::Menu* menu, const std::string& name,
                               const std::string& caption, std::intptr_t tag, int image);
  std::vector<platform::ToolButton*> buttons_;
  std::vector<platform::MenuItem*> items_;
};

/// The main window's controls (MainForm->Controls), or null.
MainWindowControls* MainControls();
/// The active drawing window, or null.
TMDIChild* ActiveDrawingWindow();

/// The command action of every command tool button (sender: the button).
void AcCommandExecute(platform::Component* sender);
/// Ends a temporary command and gives back the interrupted one, with its
/// step, prompt, masks, preview mode and cursor.
void RestoreCommand();
/// SetRepeatValue (appstate/window_seams.h) for the main window: RepeatOn
/// := on; the Repeat button shows the value (at most 5 decimals) and is
/// enabled, or is emptied and disabled.
void ShowRepeatValue(bool on, double value);
/// The grid button's caption: the pitch with at most 3 decimals.
void SetGridCaption(double pitch);
/// A quick-symbol button (its hint is the symbol file name).
void QuickSymbolButtonClick(platform::Component* button);

// Attribute buttons: line type (Tag 0-6), width (1-3), pen (-1, 0-15).
void LineTypeButtonClick(platform::Component* sender);
void WidthButtonClick(platform::Component* sender);
void PenButtonClick(platform::Component* sender);
// Option menus.
void ArrowItemClick(platform::Component* sender);
void DimRoundItemClick(platform::Component* sender);
/// Sets the tag of an option button that the commands read (arrow,
/// decimals), so that they see it at once.
void SetOptionButtonTag(platform::ToolButton& button, std::intptr_t tag);
void DimOutScaleButtonClick(platform::Component* sender);
/// Any display toggle of the toggle table (sender: the button, already flipped).
void ToggleButtonClick(platform::Component* sender);
// Drop-down command buttons.
void DropDownItemClick(platform::Component* sender);
void DropDownButtonClick(platform::Component* sender);
/// Mouse over the command tabs at `tabIndex` (sender's class must be "TPageControl").
void CommandPanelMouseMove(platform::Component* sender, int tabIndex);
/// Changing the command tab: false (with a beep) while a script runs.
bool CommandPanelChanging();
/// The shortcut switch and its action (F12).
void KbdShortCutButtonClick(platform::Component* sender);
void AcKbdShortCutExecute(platform::Component* sender);

/// Hands a file (a path of the file system) to the desktop's opener and
/// watches it without waiting: `onFailure` runs when the opener could not
/// start or ends saying nothing can show the file.
void WatchDocumentOpening(const std::string& nativePath, std::function<void()> onFailure);

/// ヘルプ > ヘルプ and F1: opens the program's help; when there is no help
/// file, or nothing on this desktop can show it (no browser), says so in a
/// message box with the file's path.
void ShowProgramHelp(TMainForm& form);

}  // namespace qz
