#pragma once
// Whether typing in a control goes past the desktop's input method (IME):
// with it off, keys reach the control as plain keys. The widgetset reads it
// when it mirrors the control (the command box's ImeOff setting).
namespace platform {

class Control;

void SetInputMethodOff(Control& c, bool off);
bool InputMethodOff(const Control& c);

}  // namespace platform
