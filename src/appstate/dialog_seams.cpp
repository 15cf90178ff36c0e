#include "appstate/dialog_seams.h"

namespace qz {

SmallDialogSeams& DialogSeams() {
  static SmallDialogSeams seams;
  return seams;
}

bool RunMultiTextDialog(std::vector<std::string>& lines, int& alignment) {
  return DialogSeams().MultiText ? DialogSeams().MultiText(lines, alignment) : false;
}

}  // namespace qz
