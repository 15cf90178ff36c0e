#pragma once
// The command input box and the buttons around it: typed numbers, points
// and texts are read by the active drawing window's InputFlags and sent to
// the running command as event 1 (a value with an operator after its first
// character is evaluated and put back into the box instead); the box's
// drop-down lists; Repeat, AutoPoint and the snap buttons, grid switch,
// scale, grid pitch, local origin, and the text-size box.
#include <cstdint>
#include <string>
#include <string_view>

#include "appstate/text_utils.h"
#include "appstate/window_seams.h"

#include "platform/component.h"

namespace qz {

// Input box list modes (the box's Tag): InputListMode in appstate/window_seams.h.

/// A number in the general format with 12 significant digits ("15", "0.5").
std::string FormatGeneral12(double value);

/// FillInputList (appstate/window_seams.h) for the main window: sets the
/// box's Tag to `mode` and refills its list.
void FillInputBoxList(int mode);
/// Gives the keyboard to the input box (true) or to the active drawing
/// window (false): the focus itself moves, and the window's flags follow
/// (InputBoxFocused, the drawing's HasFocus). SetInputFocus of the window
/// seams.
void FocusInputBox(bool focused);
/// Enter (and any other key) in the input box.
void InputComboBoxKeyDown(std::uint16_t& key);
/// Swallows Enter and Esc.
void InputComboBoxKeyPress(char& key);
/// An item of the box's list was chosen.
void InputComboBoxClick(platform::Component* sender);

void RepeatButtonClick(platform::Component* sender);
/// The AutoPoint button was clicked (its Down already flipped).
void AutoPointButtonClick(platform::Component* sender);
/// Tab: toggles AutoPoint and runs the same handler.
void AcAutoPointExecute(platform::Component* sender);
void GridSwitchButtonClick(platform::Component* sender);
void ScaleButtonClick(platform::Component* sender);
void GridButtonClick(platform::Component* sender);
void OriginButtonClick(platform::Component* sender);
/// Typing in the text-size box: returns false when the key is swallowed.
bool TextSizeComboKeyPress(char& key);
void TextSizeComboKeyDown(std::uint16_t& key);
void TextSizeComboExit(platform::Component* sender);

}  // namespace qz
