#pragma once
// TConfigDlg: the settings store. Every user setting lives here, either in a
// typed field named after its ini key or in the state of one of the
// dialog's controls; the rest of the application reads them through the
// global ConfigDlg. LoadSettings reads QZCAD8.ini (MainForm->IniPath) into
// fields and controls; OkButtonClick writes the controls back key by key.
//
// The fields and the controls' state live in SettingsState (appstate), which
// the lower layers read. The dialog's window comes later: for now each
// control that holds or shows a setting is a plain member named after the
// control and holding its state (an edit its text, a check box whether it is checked, a radio group
// or an item-index combo its item index, a colour button its colour, a list
// editor its lines).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appstate/settings_state.h"
#include "appstate/store_pointer.h"
#include "shell/window/main_form.h"

namespace qz {

class ConfigDlgWindow;

/// A typed value the dialog refuses: the control that holds it and what the
/// user is told.
struct TypedValueProblem {
  std::string Control;
  std::string Message;
};

class TConfigDlg : public SettingsState {
 public:
  TConfigDlg();
  virtual ~TConfigDlg();
  TConfigDlg(const TConfigDlg&) = delete;
  TConfigDlg& operator=(const TConfigDlg&) = delete;

  /// Create handler: fixes PenPalette 0-15, then LoadSettings.
  void FormCreate();
  /// Show handler: lists "Lang\*.txt" into LangComboItems, then LoadSettings.
  void FormShow();
  /// Reads the whole ini file into fields, palette, controls and the main
  /// window's mirrors. Missing file, keys or unreadable values give defaults.
  void LoadSettings();
  /// First step of LoadSettings: the quick texts of section TEXT.
  void LoadQuickTexts();
  /// Saves every setting from the controls, then LoadSettings, repaints the
  /// active drawing window straight onto its window, and closes
  /// (ModalResult := 1). An edit that is not a number stops the save with
  /// the conversion message (keys before it stay written, the dialog stays
  /// open); so does a failed write. Returns whether the dialog closed.
  bool OkButtonClick();

  /// The numbers typed into `state`'s edits, checked before anything is
  /// written: the first that is not a number (an integer where one is
  /// asked for) or lies outside its range, with its message; nothing when
  /// every one is good.
  static std::optional<TypedValueProblem> CheckTypedValues(const SettingsState& state);
  /// Makes the missing 24 x 24 preview bitmaps (".BMP" beside the symbol
  /// file) of the first 32 quick symbols; an existing one is left alone.
  void MakeSymbolPreviews() const;

  /// The dialog's window, built the first time it is asked for after
  /// FormCreate (null before).
  ConfigDlgWindow* Window();
  /// The settings command: re-reads the file into the window and shows it
  /// modally. OK saves, Cancel changes nothing. Returns the modal result.
  int Execute();

 private:
  std::unique_ptr<ConfigDlgWindow> window_;
  bool created_ = false;
};

/// The one settings store, set at start-up (tests set their own).
inline StorePointer<TConfigDlg, SettingsState, InstalledSettings> ConfigDlg;

/// The number the text gives when it lies in [0.1, 100]; else (also for a
/// text that is not a number) 1.0.
double ParseLineTypeLength(std::string_view text);
/// AutoSave 0-3 gives 50, 100, 200, 500; any other value 1000.
int32_t AutoSaveThresholdOf(int32_t autoSave);

}  // namespace qz
