#pragma once
// Controls whose code is not there yet are greyed out rather than left to
// do nothing when clicked: a command button whose command number has only
// the do-nothing state function, any other tool button with no handler,
// action, drop-down menu or mirror that the commands read (check buttons
// count: their state is what they set), and a command tab with no enabled
// button left, and a tool-panel tab whose page is empty. As the commands are installed, their buttons come back by
// themselves. (src/shell/window/wiring_test.cpp keeps the list of what is greyed.)
namespace platform {
class ToolButton;
}

namespace qz {

class TMainForm;

/// Whether a click on the button runs something.
bool ToolButtonRuns(const platform::ToolButton& button);
/// Greys out the main window's tool buttons and command tabs that would run
/// nothing. Runs once the window is built and every command is installed.
void GreyOutUnbuiltControls(TMainForm& form);

}  // namespace qz
