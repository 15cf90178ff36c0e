#pragma once
// The outline TrueType text dialog (Tools > 袋文字作成): a line of text in a
// chosen TrueType font turned into hollow characters of straight strokes in
// its preview panel; OK writes the strokes, scaled by the font's point size
// / 120, into the element clipboard file "DERO8.DAT" for the paste command.
// Made once at start-up; its settings persist for the run.
#include "files/cadpanel/panel_text_strokes.h"
#include "platform/form.h"

namespace platform {
class Button;
class Edit;
class FontDialog;
class Label;
class TrackBar;
}

namespace qz {

class TCADPanelView;
class TMainForm;

class TTtTextDlg : public platform::Form {
 public:
  explicit TTtTextDlg(platform::Component* owner);
  void FormCreate();
  /// The preview: the text's strokes in the panel, fitted.
  void UpdatePreview();
  void FontSelectButtonClick();
  void OKBtnClick();

  platform::Edit* ThisTextEdit;
  platform::Button *UpdateButton, *FontSelectButton, *OKBtn, *CancelBtn;
  platform::FontDialog* FontDialog1;
  platform::TrackBar *PrecisionTrackBar, *IntervalTrackBar, *TTXFacTrackBar, *TTYFacTrackBar;
  platform::Label* MsgRzLabel;
  TCADPanelView* CADPanel;
  /// The panel's TrueType settings.
  TPanelTrueType TrueType;
};

/// Makes the dialog (owned by the main window) and binds TTypeItem.
void InstallTTextDialog(TMainForm& form);

}  // namespace qz
