#pragma once
// The open dialog's preview of DWG and DWF drawings: the CAD library reads
// the file and its picture draws the current layout, fitted, into the
// preview pane (texts in the program's SHX fonts, Fonts\ of the program
// folder). The mouse works as on the preview panel: the middle button pans,
// the wheel zooms about the cursor, the pane's menu fits the drawing again,
// and a move puts the cursor's drawing coordinates into the hint. While the
// cursor is near an end, centre, quadrant or insertion point that the
// picture recorded as it drew, the hint gives that point and the pane marks
// it.
#include <cstdint>
#include <memory>
#include <string>

#include "cadlib/cad_library.h"
#include "platform/bitmap.h"

namespace cadlib {
class TciCADImage;
class TciCADPicture;
class TciSHXFontList;
}  // namespace cadlib

namespace platform {
class Canvas;
}

namespace qz {

class CadPicturePreview {
 public:
  CadPicturePreview();
  ~CadPicturePreview();
  CadPicturePreview(const CadPicturePreview&) = delete;
  CadPicturePreview& operator=(const CadPicturePreview&) = delete;

  /// ".dwg", ".dwf" and ".dwfx" in any letter case.
  static bool Handles(const std::string& path);
  /// Reads the drawing; false (the preview as it was) when the file cannot
  /// be read. A DWG file that keeps a bitmap preview gives that bitmap
  /// (`StoredBitmap`) and its objects are not read until the mouse asks
  /// for the drawing (a move over the pane for its points, the wheel, a
  /// drag): the files are glanced over at the cost of their bitmaps.
  bool Load(const std::string& path);
  /// The DWG file's stored preview shown in place of its drawing; null
  /// when the drawing was read.
  const platform::Bitmap* StoredBitmap() const { return stored_.Empty() ? nullptr : &stored_; }
  /// The picture in the pane on the background (0x00BBGGRR): fitted when
  /// it is new, when the pane changed size and after `FitAgain`; otherwise
  /// as the mouse left the view.
  void Paint(platform::Canvas& canvas, int width, int height, std::uint32_t background);

  // The pane's mouse (x, y are pane pixels). True when the pane wants
  // painting again.
  void MouseDown(bool middle, int x, int y);
  bool MouseMove(int x, int y);
  void MouseUp(bool middle);
  /// One notch: zooms by 1.5 in (delta > 0) or out about the cursor; a
  /// beep and no zoom beyond 10,000 times the fitted scale either way.
  bool MouseWheel(int delta, int x, int y);
  /// The pane menu's "AutoScale(&A)": the next paint fits the drawing.
  void FitAgain();

  /// "X12.34 Y5.60": the cursor's drawing point, or the snap point near it.
  std::string Hint;
  bool Panning = false;
  /// The snap point the cursor is near (drawing coordinates); false when
  /// there is none.
  bool Snapped(cadlib::TFPoint& point) const;
  /// How far from the cursor (pixels each way) a recorded snap point is found.
  static constexpr int kSnapAperture = 4;

  /// For the open dialog: a preview in `slot` made or replaced by the file;
  /// false, with the slot as it was, when the file cannot be read.
  static bool Select(std::unique_ptr<CadPicturePreview>& slot, const std::string& path);

 private:
  std::unique_ptr<cadlib::TciSHXFontList> fonts_;
  std::unique_ptr<cadlib::TciCADImage> image_;
  std::unique_ptr<cadlib::TciCADPicture> picture_;

  /// The image read takes the place of the one shown; false when it has
  /// no layout to show.
  bool Take(std::unique_ptr<cadlib::TciCADImage> image);
  /// The drawing behind the stored bitmap read now; false when there is
  /// no drawing to show (the file cannot be read whole).
  bool Drawing();
  std::string path_;  ///< the file shown by its stored bitmap, not yet read
  /// Draws the picture into `shown_` when the view changed since.
  void Render();
  platform::Bitmap shown_;
  platform::Bitmap stored_;
  int width_ = 0, height_ = 0;
  std::uint32_t background_ = 0xFFFFFF;
  bool fit_ = true, stale_ = true;
  double fittedScale_ = 1;
  int anchorX_ = 0, anchorY_ = 0;
  bool snapped_ = false;
  cadlib::TFPoint snap_{};
  int snapX_ = 0, snapY_ = 0;  ///< the pixel the snap point was recorded on
};

}  // namespace qz
