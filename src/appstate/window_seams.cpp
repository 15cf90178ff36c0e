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

void RestoreTemporaryCommand() {
  if (WindowSeams().RestoreCommand) WindowSeams().RestoreCommand();
}

void SetOriginButtonDown(bool down) {
  if (WindowSeams().SetOriginButton) WindowSeams().SetOriginButton(down);
}

void MarkWorkOffsetButtons(int number, const std::string& hint) {
  if (WindowSeams().MarkWorkOffset) WindowSeams().MarkWorkOffset(number, hint);
}

void ShowCurrentAttributes(int lineType, int width, int pen, const std::string& textSize) {
  if (WindowSeams().ShowAttributes) WindowSeams().ShowAttributes(lineType, width, pen, textSize);
}

void RefreshFrameList() {
  if (WindowSeams().RefreshFrameList) WindowSeams().RefreshFrameList();
}

std::vector<std::string> FinishFieldTexts() {
  std::vector<std::string> texts;
  if (WindowSeams().FinishTexts) texts = WindowSeams().FinishTexts();
  texts.resize(3);
  return texts;
}

void SetFinishFieldTexts(const std::vector<std::string>& texts) {
  if (WindowSeams().SetFinishTexts) WindowSeams().SetFinishTexts(texts);
}

std::string TextSizeBoxText() { return WindowSeams().TextSizeText ? WindowSeams().TextSizeText() : std::string(); }

std::string QuickSymbolButtonName() {
  return WindowSeams().QuickSymbolName ? WindowSeams().QuickSymbolName() : std::string();
}

void PrepareInputOpenDialog(const std::string& folder, const std::string& filter,
                            const std::string& extension) {
  if (WindowSeams().PrepareOpenDialog) WindowSeams().PrepareOpenDialog(folder, filter, extension);
}

}  // namespace qz
