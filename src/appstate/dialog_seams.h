#pragma once
// Small dialogs of the main window that commands below the shell open: the
// shell fills the seams when it makes the dialogs; an empty seam answers as
// a cancelled dialog.
#include <functional>
#include <string>
#include <vector>

namespace qz {

struct SmallDialogSeams {
  /// The multi-line text dialog: shows `lines` and `alignment` (0 left,
  /// 1 centre, 2 right); true and both changed on OK, false on Cancel.
  std::function<bool(std::vector<std::string>& lines, int& alignment)> MultiText;
  /// The taper-angle calculator (modal, its inputs kept between uses).
  std::function<void()> TaperAngle;
};

SmallDialogSeams& DialogSeams();

/// The multi-line text dialog through the seam; false without one.
bool RunMultiTextDialog(std::vector<std::string>& lines, int& alignment);

}  // namespace qz
