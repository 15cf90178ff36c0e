#pragma once
// The stroke-font text dialog (Tools > ベクトル文字): a text in the built-in
// stroke font laid out along a line or an arc in its preview panel; OK
// writes the strokes, with a reference point at (0, 0), into the element
// clipboard file "DERO8.DAT" for the paste command. Made once at start-up;
// its fields keep their texts for the whole run.
#include "platform/form.h"

namespace platform {
class Button;
class CheckBox;
class Edit;
class Label;
class PageControl;
class TabSheet;
}

namespace qz {

class TCADPanelView;
class TMainForm;

class TVectorFontDlg : public platform::Form {
 public:
  explicit TVectorFontDlg(platform::Component* owner);
  /// Captions and labels from the language table.
  void FormCreate();
  void DrawLineButtonClick();
  void DrawArcButtonClick();
  void OkButtonClick();

  platform::Edit *TextEdit, *WidthEdit, *HeighEdit, *SlantEdit, *AnglEdit, *PitchEdit, *RadiusEdit,
      *SaEdit, *EaEdit;
  platform::Label *TextLabel, *WidthLabel, *HeighLabel, *SlantLabel, *AnglLabel, *PitchLabel,
      *RadiusLabel, *SaLabel, *EaLabel, *WornRzLabel;
  platform::PageControl* PageControl1;
  platform::TabSheet *OnLineTab, *OnArcTab;
  platform::CheckBox* InnerCheckBox;
  platform::Button *DrawLineButton, *DrawArcButton, *OkButton, *Button2;
  TCADPanelView* CADPanel;
};

/// Makes the dialog (owned by the main window) and binds VectorFontItem.
void InstallVectorFontDialog(TMainForm& form);

}  // namespace qz
