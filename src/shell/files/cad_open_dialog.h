#pragma once
// TCADOpenDialog: the open dialog of the main window, widened by a preview
// panel at its right edge that shows the drawing, title frame or symbol
// file under the selection.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/common_dialogs.h"

namespace qz {

class TCADPanel;
class CadPicturePreview;

class TCADOpenDialog : public platform::OpenDialog, public platform::FilePreviewPane {
 public:
  explicit TCADOpenDialog(platform::Component* owner);
  ~TCADOpenDialog() override;
  const char* ClassName() const override { return "TCADOpenDialog"; }

  /// Background of the preview panel, 0x00BBGGRR.
  std::uint32_t Color = 0xFFFFFF;
  /// Handed to the panel: the title-frame folder drawing previews read, and the symbol folder.
  std::string TitlePath;
  std::string SymbolPath;

  /// Runs the dialog; the title-frame and symbol folders come from the settings.
  bool Execute() override;

  /// The preview panel while the dialog shows; null otherwise.
  TCADPanel* Panel() const { return panel_.get(); }

  // FilePreviewPane
  void PreviewShown(int width, int height) override;
  void PreviewClosed() override;
  bool PreviewSelect(const std::string& path) override;
  void PreviewPaint(platform::Canvas& canvas, int width, int height) override;
  /// The panel's mouse: middle-button pan, wheel zoom, coordinates in the
  /// hint, and its popup menu "AutoScale(&A)"; the same on a DWG or DWF
  /// picture, whose hint gives the snap point near the cursor.
  bool PreviewMouse(const PaneMouse& event) override;
  std::string PreviewHint() const override;
  int PreviewCursor() const override;
  std::vector<std::string> PreviewMenu() const override;

 private:
  std::unique_ptr<TCADPanel> panel_;
  /// DWG and DWF files: the CAD library's picture in place of the panel.
  std::unique_ptr<CadPicturePreview> picture_;
  // Why the pane shows no drawing (a file too large for a glance); empty
  // while it shows one.
  std::string notice_;
  int width_ = 0, height_ = 0;
};

/// Reads `path` into `panel` by its extension (compared in lower case):
/// false, with the panel as it was, for an extension no preview reads.
bool LoadPreviewByExtension(TCADPanel& panel, const std::string& path);

}  // namespace qz
