// The main-window seams and their answers without a window.
#include "appstate/window_seams.h"

#include "appstate/main_window_state.h"

namespace qz {

MainWindowSeams& WindowSeams() {
  static MainWindowSeams seams;
  return seams;
}

void SetRepeatValue(bool on, double value) {
  if (WindowSeams().SetRepeatValue) {
    WindowSeams().SetRepeatValue(on, value);
    return;
  }
  MainWindowState& state = MainState();
  state.RepeatOn = on ? 1 : 0;
  if (on) state.RepeatValue = value;
}

void SetInputText(const std::string& text) {
  if (WindowSeams().SetInputText) WindowSeams().SetInputText(text);
}

void FillInputList(int mode) {
  if (WindowSeams().FillInputList) WindowSeams().FillInputList(mode);
}

void SetInputFocus(bool focused) {
  if (WindowSeams().SetInputFocus) WindowSeams().SetInputFocus(focused);
}

bool SetMainStatusText(int panel, const std::string& text) {
  return WindowSeams().SetStatusText && WindowSeams().SetStatusText(panel, text);
}

}  // namespace qz
