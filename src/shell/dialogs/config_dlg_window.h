#pragma once
// The settings dialog as the user sees it: twelve tabs of controls over the
// settings store (TConfigDlg), OK and Cancel. The store keeps the settings;
// the window shows a copy of them (ShowSettings) and, on OK, checks what was
// typed, hands it to the store, which writes the ini file, and closes. Cancel
// closes and changes nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/form.h"

namespace platform {
class Button;
class CheckBox;
class ColorDialog;
class ComboBox;
class Edit;
class FolderDialog;
class Image;
class Label;
class OpenDialog;
class PageControl;
class Panel;
class RadioGroup;
class SpinEdit;
class TabSheet;
class TextEditor;
class ToolButton;
}  // namespace platform

namespace qz {

class TConfigDlg;
class TMainForm;
struct SettingsState;

class ConfigDlgWindow : public platform::Form {
 public:
  explicit ConfigDlgWindow(TConfigDlg& store);
  ~ConfigDlgWindow() override;

  /// Puts the store's settings into the controls.
  void ShowSettings();
  /// Copies what the controls hold into `state`.
  void TakeSettings(SettingsState& state) const;

  // Handlers of the buttons (all public so that tests can name them).
  void OkButtonClick();
  void ColorPanelClick(platform::Panel* panel);
  void InitColorButtonClick();
  void BlackColorTypeButtonClick();
  void SymbolSelectButtonClick();
  void ScriptFileInsertButtonClick();
  void SetRo7ButtonClick();
  void SetDxfButtonClick();
  void FolderButtonClick(platform::Edit* edit, int titleId);
  void ProgramButtonClick(platform::Edit* edit);

  /// A control of the window by name (tests and the checks use it).
  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }

  platform::PageControl* PageControl1 = nullptr;
  platform::Button* OkButton = nullptr;
  platform::Button* CancelButton = nullptr;

 private:
  void Build();
  void ApplyCaptions();
  platform::TabSheet* TabOf(const platform::Control& control) const;

  TConfigDlg& store_;
  platform::ImageList colorImages_{24, 16};
  platform::ImageList symbolColorImages_{24, 16};
  platform::ColorDialog* colorDialog_ = nullptr;
  platform::OpenDialog* openDialog_ = nullptr;
  platform::OpenDialog* symbolOpenDialog_ = nullptr;
  platform::OpenDialog* scriptOpenDialog_ = nullptr;
  platform::FolderDialog* folderDialog_ = nullptr;
};

/// The image of the construction-line button: 24 x 16, 0xFF00FF (the
/// transparent colour) with two lines of `color` on rows 7 and 8.
platform::Bitmap ConstructionLineImage(std::int32_t color);
/// Puts that image on the main window's construction-line button, when its
/// tool bar has an image list to take it.
void AddConstructionLineImage(TMainForm& form, std::int32_t color);
/// The quick script buttons: one per line of the script list (at most 50)
/// whose file exists, in the main window's ScriptButtons slot of its line;
/// a line naming a missing file gets none.
void MakeScriptButtons(TMainForm& form, const TConfigDlg& store);

/// What a quick script button runs (the script subsystem sets it); with
/// none set a click only beeps.
std::function<void(platform::ToolButton&)>& ScriptButtonHook();

/// The Tools menu's batch conversions: every old symbol (".qzs", V1) or
/// title frame (".wk7", V7) of a folder the user chooses, each beside its
/// source under the new extension; an existing file is never replaced, and
/// the result names the sources left alone.
void SymbolConvertItemClick(TMainForm& form);
void TitleConvertItemClick(TMainForm& form);

/// Binds the settings command (AcConfig: the Tools menu's 環境設定 and the
/// file bar's button) and the two conversion commands of the Tools menu.
void InstallConfigCommands(TMainForm& form);

}  // namespace qz
