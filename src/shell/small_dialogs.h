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

/// Makes the dialogs (owned by the main window) and binds HelpAboutItem
/// and SpecButton.
void InstallSmallDialogs(TMainForm& form);

void HelpAboutItemClick(TMainForm& form);
/// The drawing information of the active drawing; a beep without one.
void SpecButtonClick(TMainForm& form);

/// "yyyy/mm/dd" of a date in days since 1899-12-30; "" before 1900.
std::string SpecDateText(double days);
/// The date of a "yyyy/mm/dd" text in days since 1899-12-30; 0 when the
/// text is not a valid date.
double SpecDateValue(const std::string& text);

}  // namespace qz
