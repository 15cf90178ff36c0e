#pragma once
// The image tracing dialog (Tools > トレース, Ctrl+T): a .bmp or .jpg
// picture, its contours or lines extracted at a grey threshold and shown in
// black and white, then traced (PNTs) into the lines, arcs and circles of a
// new drawing window named after the picture. Made once at start-up; the
// last picture and settings stay for the run.
#include <memory>
#include <string>

#include "commands/tools/traced_points.h"
#include "platform/form.h"

namespace platform {
class Bitmap;
class Button;
class Image;
class OpenDialog;
class Panel;
class ScrollBox;
class ProgressBar;
class ToolBar;
class ToolButton;
class TrackBar;
}

namespace qz {

class TMainForm;

class TTraceDlg : public platform::Form {
 public:
  explicit TTraceDlg(platform::Component* owner);
  void FormCreate();
  void OpenButtonClick();
  /// Extracts the loaded picture into the black-and-white view.
  void UpdateVectorView();
  void SendButtonClick();

  platform::ScrollBox* ScrollBox;
  platform::Image *OriginalView, *VectorView;
  platform::Panel* BottomPanel;
  platform::Button *OpenButton, *SendButton, *CloseButton;
  platform::TrackBar* ColorLevelTrackBar;
  platform::ToolBar* ViewBar;
  platform::ToolButton *RasterButton, *ContButton, *LineButton;
  platform::ProgressBar* ProgressBar;
  platform::OpenDialog* OpenPictureDialog;
  /// The picture as loaded (grey levels) and its extraction.
  GreyPicture Original, Vector;
  bool PictureOpen = false;

 private:
  void ShowViews(bool vector);
  /// The scroll box's ranges become the picture's size; a picture smaller
  /// than the box is centred in it.
  void FormResize();
};

/// Makes the dialog and binds the AcTrace action.
void InstallTraceDialog(TMainForm& form);

}  // namespace qz
