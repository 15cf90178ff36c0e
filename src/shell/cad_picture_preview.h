#pragma once
// The open dialog's preview of DWG and DWF drawings: the CAD library reads
// the file and its picture draws the current layout, fitted, into the
// preview pane (texts in the program's SHX fonts, Fonts\ of the program
// folder).
#include <cstdint>
#include <memory>
#include <string>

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
  /// be read.
  bool Load(const std::string& path);
  /// The picture fitted into the pane on the background (0x00BBGGRR).
  void Paint(platform::Canvas& canvas, int width, int height, std::uint32_t background);

  /// For the open dialog: a preview in `slot` made or replaced by the file;
  /// false, with the slot as it was, when the file cannot be read.
  static bool Select(std::unique_ptr<CadPicturePreview>& slot, const std::string& path);

 private:
  std::unique_ptr<cadlib::TciSHXFontList> fonts_;
  std::unique_ptr<cadlib::TciCADImage> image_;
  std::unique_ptr<cadlib::TciCADPicture> picture_;
};

}  // namespace qz
