#include "commands/edit/temporary_commands.h"

#include <cstdio>
#include <string>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/window_seams.h"
#include "commands/command_protocol.h"
#include "commands/command_table.h"
#include "commands/draw_steps.h"
#include "commands/edit/edit_command_state.h"
#include "document/mdi_child.h"
#include "files/clipboard_files.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "render/element_preview.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/rubber_band.h"

namespace qz {

namespace {

constexpr int kCutPrompt = 0x30400;
constexpr int kCopyPrompt = 0x30500;
constexpr int kPastePrompt = 0x30700;
constexpr int kLocalOriginPrompt = 0x30000;
constexpr int kPickAttributesPrompt = 0x30100;
constexpr int kWorkOffsetPromptHead = 0x30800;
constexpr int kWorkOffsetPromptTail = 0x30810;

// Ends a temporary command: a preview the interrupted command had is taken
// off before the main window gives that command back (it draws it anew).
void EndTemporary(TMDIChild& w) {
  if (MainState().SavedRubberMode != 0) EraseRubberBand(w);
  RestoreTemporaryCommand();
}

// Step 0 of every point-taking temporary command.
void AskPoint(TMDIChild& w, int promptId, const std::string& text = {}) {
  ShowPrompt(w, promptId, text);
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  MainState().CurrentStep = 1;
}

void ClipboardWriteCommand(TMDIChild& w, int event, bool cut) {
  if (MainState().CurrentStep == 0) {
    AskPoint(w, cut ? kCutPrompt : kCopyPrompt);
    return;
  }
  tgDPoint base{};
  if (!TakePoint(w, event, base)) return;
  WriteClipboardFile(w, base.x, base.y, cut);
  EndTemporary(w);
}

// The general number format of the work-offset hints.
std::string GeneralNumber(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  return buf;
}

}  // namespace

WorkOffsetTable& WorkOffsets() { return EditState().workOffsets; }

void ClearWorkOffsets() {
  WorkOffsets() = WorkOffsetTable{};
  MainScreenSwitches().WorkOffsetNumber = 54;
}

void CutCommand(TMDIChild& w, int event) { ClipboardWriteCommand(w, event, true); }
void CopyCommand(TMDIChild& w, int event) { ClipboardWriteCommand(w, event, false); }

void PasteCommand(TMDIChild& w, int event) {
  if (MainState().CurrentStep == 0) {
    AskPoint(w, kPastePrompt);
    RubberPaste(w, w.InputPoint.x, w.InputPoint.y, RB_START | RB_DRAW);
    return;
  }
  tgDPoint at{};
  if (!TakePoint(w, event, at)) return;
  EraseRubberBand(w);
  // Without a file the paste says so and the command waits for another
  // point, without a preview.
  const bool stored = platform::FileExists(ClipboardFilePath());
  PasteClipboardFile(w, at.x, at.y);
  if (stored) RestoreTemporaryCommand();
}

void LocalOriginCommand(TMDIChild& w, int event) {
  if (MainState().CurrentStep == 0) {
    AskPoint(w, kLocalOriginPrompt);
    return;
  }
  tgDPoint p{};
  if (!TakePoint(w, event, p)) return;
  if (p.x != 0.0 || p.y != 0.0) {
    SetOriginButtonDown(true);
    if (w.UserOriginOn) DrawUserOrigin(w, false);
    w.UserOrigin = p;
    w.UserOriginOn = 1;
    DrawUserOrigin(w, true);
  } else {
    SetOriginButtonDown(false);
    if (w.UserOriginOn) DrawUserOrigin(w, false);
    w.UserOriginOn = 0;
  }
  EndTemporary(w);
}

void PickAttributesCommand(TMDIChild& w, int event) {
  if (MainState().CurrentStep == 0) {
    ShowPrompt(w, kPickAttributesPrompt);
    SetInputMode(w, PM_ALL_CLASSES | PM_CURRENT_LAYER, 0);
    MainState().CurrentStep = 1;
    return;
  }
  const tgDrawBase* e = event == CE_PICK ? PickedElement(w) : nullptr;
  if (e == nullptr) {
    platform::Beep();
    return;
  }
  MainWindowState& state = MainState();
  state.ChosenLineType = e->LineType >= 1 && e->LineType <= 6 ? e->LineType : 0;
  state.ChosenWidth = e->Width >= 1 && e->Width <= 3 ? e->Width : 1;
  int pen = -1;
  if (e->Color <= 15) {
    pen = e->Color;
    state.ChosenColor = pen;
  }
  std::string size;
  if (e->Kind == EK_TEXT) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", e->Text.Size);
    size = buf;
  }
  ShowCurrentAttributes(state.ChosenLineType, state.ChosenWidth, pen, size);
  RestoreTemporaryCommand();
}

void WorkOffsetCommand(TMDIChild& w, int event) {
  const int n = -MainState().CurrentCommand;
  if (n < 55 || n > 59) {  // G54 belongs to the machining start commands
    RestoreTemporaryCommand();
    return;
  }
  if (MainState().CurrentStep == 0) {
    if (w.UserOriginOn) DrawUserOrigin(w, false);
    w.UserOriginOn = 0;
    SetOriginButtonDown(false);
    AskPoint(w, 0,
             GetLangText(kWorkOffsetPromptHead) + std::to_string(n) + GetLangText(kWorkOffsetPromptTail));
    return;
  }
  tgDPoint p{};
  if (!TakePoint(w, event, p)) return;
  WorkOffsetEntry& entry = WorkOffsets()[static_cast<std::size_t>(n - 54)];
  entry.Set = 1;
  entry.X = p.x;
  entry.Y = p.y;
  MarkWorkOffsetButtons(n, "X" + GeneralNumber(p.x) + " : Y" + GeneralNumber(p.y));
  MainScreenSwitches().WorkOffsetNumber = n;
  w.UserOrigin = p;
  DrawUserOrigin(w, true);
  DrawWorkOffsetLabel(w, p.x, p.y, true);
  EndTemporary(w);
}

void InstallTemporaryCommands() {
  SetStateFunction("CutCommand", &CutCommand);
  SetStateFunction("CopyCommand", &CopyCommand);
  SetStateFunction("PasteCommand", &PasteCommand);
  SetStateFunction("LocalOriginCommand", &LocalOriginCommand);
  SetStateFunction("PickAttributesCommand", &PickAttributesCommand);
  SetStateFunction("WorkOffsetCommand", &WorkOffsetCommand);
}

}  // namespace qz
