#pragma once
// The main window's small dialogs, made once at start-up and kept until the
// program ends: the about box (Help > About) and the drawing information
// (SpecButton, the active drawing's title, author, dates and memo).
// InstallSmallDialogs makes them and binds their menu item and button.
#include <string>

#include "platform/form.h"

namespace platform {
class Button;
class Edit;
class Label;
class Memo;
class ToolButton;
}

namespace qz {

class TMainForm;
class TMDIChild;

class TAboutDlg : public platform::Form {
 public:
  explicit TAboutDlg(platform::Component* owner);
  platform::Label* ProgramLabel;
  platform::Label* VersionLabel;
  platform::Button* OkButton;
};

class TSpecDlg : public platform::Form {
 public:
  explicit TSpecDlg(platform::Component* owner);
  /// Caption and labels from the language table.
  void FormCreate();
  /// The boxes from the active drawing's information.
  void FormShow();
  void MakeDateNowClick();
  void UpDateNowClick();
  /// OK: the boxes into the active drawing's information; it is modified.
  void BitBtn2Click();

  platform::Label *TitleLabel, *AuthorLabel, *DateLabel, *UpdateLabel, *MemoLabel;
  platform::Edit *Title, *NameEdit, *MakeDate, *UpDate;  // NameEdit: the control "Name"
  platform::Memo* Memo;
  platform::Button *MakeDateNow, *UpDateNow, *BitBtn2, *BitBtn1;
};

/// The taper-angle calculator: work height T, offset O and clearance C
/// give the angle whose tangent is |O - C| / T, in degrees and in degrees,
/// minutes and seconds.
class TAnglCalcDlg : public platform::Form {
 public:
  explicit TAnglCalcDlg(platform::Component* owner);
  /// Caption and labels from the language table; the boxes emptied.
  void FormCreate();
  /// Recomputes the results (the change handler of the three inputs).
  void Edit1Change();
  platform::Label *Label1, *Label2, *Label3, *Label4, *Label5;
  platform::Edit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
  platform::Button* BitBtn2;
};

/// The multi-line text dialog: the text and its alignment (0 left,
/// 1 centre, 2 right).
class TMultiTextDlg : public platform::Form {
 public:
  explicit TMultiTextDlg(platform::Component* owner);
  void FormShow();
  void SpeedButton1Click(platform::Component* sender);
  void ClearButtonClick();
  int Alignment = 0;
  platform::Memo* Memo;
  platform::ToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
  platform::Button *ClearButton, *OkButton, *CancelButton;
};

/// Makes the dialogs (owned by the main window) and binds HelpAboutItem
/// and SpecButton.
void InstallSmallDialogs(TMainForm& form);

void HelpAboutItemClick(TMainForm& form);
/// The drawing information of the active drawing; a beep without one.
void SpecButtonClick(TMainForm& form);

/// The two result texts of the taper angle for T, O and C (CP932); false
/// when one of them is 0.
bool TaperAngleTexts(double t, double o, double c, std::string& degrees, std::string& dms);

/// "yyyy/mm/dd" of a date in days since 1899-12-30; "" before 1900.
std::string SpecDateText(double days);
/// The date of a "yyyy/mm/dd" text in days since 1899-12-30; 0 when the
/// text is not a valid date.
double SpecDateValue(const std::string& text);

}  // namespace qz
