#pragma once
// The modeless find and replace dialogs as a Qt dialog that writes the
// component's FindText, ReplaceText and Options and presses its buttons.
namespace platform {
class FindDialog;
}

namespace platform::qt {

void ShowFindDialog(FindDialog& dialog, bool show);

}  // namespace platform::qt
