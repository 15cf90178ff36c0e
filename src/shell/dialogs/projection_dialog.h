#pragma once
// The projection dialog (Tools > 投影変換, Ctrl+I): the current page of the
// active drawing as a wireframe in space, turned with three track bars; OK
// adds the view to the drawing as a new page of points and lines. Made once
// at start-up; the angles, the division angle and the options persist.
#include "commands/tools/projection.h"
#include "platform/form.h"

namespace platform {
class Button;
class CheckBox;
class Edit;
class RadioGroup;
class StatusBar;
class TrackBar;
}

namespace qz {

class TCADPanelView;
class TMainForm;

class TProjectionDlg : public platform::Form {
 public:
  explicit TProjectionDlg(platform::Component* owner);
  void FormCreate();
  void FormShow();
  /// Rebuilds the preview from the active drawing's current page.
  void ConvertPage();
  void OkBtnClick();

  platform::TrackBar *TrackBarX, *TrackBarY, *TrackBarZ;
  platform::Edit *Edit1, *Edit2, *Edit3;
  platform::RadioGroup* ArcDivAngl;
  platform::CheckBox *ShowSweepCheck, *ShowArcSweepCheck;
  platform::Button *OkBtn, *CancelBtn;
  platform::StatusBar* StatusBar1;
  TCADPanelView* CADPanel;
  ProjectionView View;
};

/// Makes the dialog and binds the AcProjection action (enabled while a
/// drawing window is open).
void InstallProjectionDialog(TMainForm& form);

}  // namespace qz
