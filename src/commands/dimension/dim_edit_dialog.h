#pragma once
// The dimension edit dialog (寸法編集ダイアログ) and command 4200 that opens
// it on a picked dimension: the value and deviation texts, drawing symbols,
// degrees-minutes-seconds, the ISO fit buttons, the two arrow heads, the
// oblique angle of a linear dimension's extension lines, and 分解.
#include <memory>
#include <string>

#include "document/element_records.h"
#include "platform/form.h"

namespace platform {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class Label;
class PageControl;
class SpinEdit;
class TabSheet;
class TrackBar;
}  // namespace platform

namespace qz {

class TMDIChild;

class TDimEditDlg : public platform::Form {
 public:
  TDimEditDlg();

  // The controls, by their names in the form.
  platform::Label *DataLabel, *TextLabel, *UpperLimitLabel, *LowerLimitLabel, *LeftArrowLabel, *RightArrowLabel,
      *SlantLabel;
  platform::Edit *DimText, *HiLimit, *LoLimit;
  platform::Button *Conv60, *OutAdd, *PieAdd, *PCDAdd, *PulusMinusAdd, *SankakuAdd, *SikakuAdd, *MulAdd, *DoAdd,
      *LimitDel, *ResetButton, *BrokenButton, *OkBtn, *CancelBtn;
  platform::CheckBox *KigouCheck, *KousaCheck;
  platform::PageControl* PageControl1;
  platform::TabSheet *HoleTab, *ShaftTab;
  platform::Button* FitButtons[50];
  platform::ComboBox *LeftArrowCombo, *RightArrowCombo;
  platform::SpinEdit* SlantLevel;
  /// The oblique angle as a slider beside the spinner (-30 to 30).
  platform::TrackBar* SlantTrack;

  /// The element being edited and the copy taken at the show.
  std::int32_t DimIndex = -1;
  tgDrawBase DimData{};

  /// The drawing window the dialog acts on (the one whose command opens it).
  void SetWindow(TMDIChild* window) { window_ = window; }
  /// The show step: loads the controls from the window's picked element.
  void FormShow();
  /// Writes the controls back into the element (OK).
  void OkBtnClick();
  void BrokenButtonClick();
  /// The slider moved: the spinner takes its position.
  void SlantTrackChange();
  /// The spinner changed: the slider takes its value.
  void SlantLevelChange();
  void Conv60Click();
  void LimitDelClick();
  void AnaKousaClick(const std::string& className);
  /// A symbol button: the symbol and whether it toggles at the start of the
  /// text (else anywhere in it, appended when absent).
  void ToggleSymbol(const std::string& symbol, bool prefix);
  void OutAddClick();

 private:
  TMDIChild* window_ = nullptr;
};

/// The one dialog (made on first use, lives for the run).
TDimEditDlg& DimEditDlg();

void EditDimensionCommand(TMDIChild& window, int event);

}  // namespace qz
