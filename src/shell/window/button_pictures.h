#pragma once
// The tool buttons' pictures: each button whose name has a picture in the
// program folder's Icons folder (Icons/<ButtonName>.svg, written by
// tools/make_button_pictures.py) shows it instead of its hint text, drawn
// at start-up in the size its button takes (16 x 16 on the 24-pixel bars,
// 24 x 24 on larger buttons). The hint stays. A button whose picture changes
// with its state or option has Icons/<ButtonName>@<index>.svg for the
// image indices it takes; the command tabs show Icons/<SheetName>.svg.
#include <string>

namespace platform {
class ToolButton;
}

namespace qz {

class TMainForm;

/// Gives every tool button of the window that has a picture its picture;
/// the number of buttons that got one.
int InstallButtonPictures(TMainForm& form, const std::string& iconFolder);

/// From now on the buttons InstallButtonPictures finds get their pictures
/// only when DrawWaitingButtonPictures draws them (so that the window can be
/// shown first); until then each shows a blank picture of its size and
/// counts as showing a picture (it gets no text).
void LetButtonPicturesWait(TMainForm& form);

/// Draws the pictures that wait: only those of buttons the window shows now
/// (all others on a tab that is not the front one or hidden) when
/// `onlyShowing`, else all, after which pictures no longer wait. The number
/// of buttons drawn.
int DrawWaitingButtonPictures(TMainForm& form, bool onlyShowing);

/// Gives a quick script button (caption: the script's path) its picture: the
/// ".bmp" beside the script when there is one, else the program's script
/// picture (Icons/QuickScriptButton.svg); false when neither could be read.
bool SetScriptButtonPicture(TMainForm& form, platform::ToolButton& b, const std::string& iconFolder);

/// Whether the button shows a picture (it then needs no text).
bool ShowsPicture(const platform::ToolButton& b);

}  // namespace qz
