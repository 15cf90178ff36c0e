#include "commands/draw/note_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "appstate/dialog_seams.h"
#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "appstate/window_seams.h"
#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw/annotation_commands.h"
#include "commands/draw/draw_command_state.h"
#include "commands/draw_steps.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "commands/picking.h"
#include "render/render_state.h"
#include "render/view_transform.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskNoteAngle = 0x150010,
  kMsgNoteAngleOutOfRange = 0x150020,
  kAskNotePosition = 0x150030,
  kAskNoteText = 0x150040,
  kPickBalloonToResize = 0x150610,
  kMsgBalloonOnly = 0x150620,
  kAskNewBalloonDiameter = 0x150630,
  kMsgNewBalloonDiameterOutOfRange = 0x150640,
  kPickTextToChange = 0x150810,
  kMsgNoteNotChangeable = 0x150820,
  kAskNewText = 0x150830,
  kPickNoteToResize = 0x150910,
  kMsgResizeNoteOnly = 0x150920,
  kAskNewNoteAngle = 0x151010,
  kMsgNewNoteAngleOutOfRange = 0x151020,
  kPickNoteToRotate = 0x151030,
  kMsgRotateNoteOnly = 0x151040,
  kPickArrowToChange = 0x151210,
  kMsgNoArrow = 0x151230,
  kConfirmResizeAllNotes = 0x151310,
  kPickNoteForFont = 0x151410,
  kMsgFontNoteOnly = 0x151420,
  kMsgNoNoteClicked = 0x150840,
  kAskMultiNotePosition = 0x151510,
  kAskMultiNoteText = 0x151520,
};

constexpr double kDegree = 0.017453292519943295;
constexpr std::uint32_t kNotePick = 0x8000200;  // texts of the current page and layer
constexpr int kErase = 17;

double& g_note_angle = DrawState().note.g_note_angle;
double& g_change_angle = DrawState().note.g_change_angle;

std::uint8_t Slant() { return MainToolSwitches().TextSlantButtonDown ? 1 : 0; }
double BoxSize() { return NoteSizeFromBox(TextSizeBoxText()); }

void AskPick(TMDIChild& w, int prompt) {
  ShowPrompt(w, prompt);
  SetInputMode(w, kNotePick, 0);
}

// The pick step of the commands that take a note anywhere on its body: a
// click that finds no outline comes as a free point.
void AskBodyPick(TMDIChild& w, int prompt) {
  ShowPrompt(w, prompt);
  SetInputMode(w, kNotePick | PM_FREE_POINT, 0);
}

// A free click of AskBodyPick inside the box of a one-line note of the
// current page and layer is that note's pick (the last such note, the one
// drawn on top); a click on nothing is said. True when the event is now a
// pick.
bool TakeBodyClick(TMDIChild& w, int& event) {
  if (event != CE_FREE_POINT) return event == CE_PICK;
  const tgDPoint p = ScreenToWorld(w, w.LastMousePos[0], w.LastMousePos[1]);
  for (int i = w.ElementCount - 1; i >= 0; --i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (e.Kind != EK_TEXT || w.IsDeleted(i) || !e.Shown || e.Page != w.CurrentPage || e.Layer != w.CurrentLayer)
      continue;
    if (!InsideTextBox(w, e.Text.X, e.Text.Y, e.Text.Angle, e.Text.Size, w.ElementString(e.Str1), p.x, p.y))
      continue;
    w.PickState = i;
    event = CE_PICK;
    return true;
  }
  ShowDrawError(kMsgNoNoteClicked, "クリックした位置に注記がありません。");
  return false;
}

// The picked element for a pick step; other events beep.
tgDrawBase* Picked(TMDIChild& w, int event) {
  if (event == CE_PICK && PickedElement(w)) return &w.Elements[static_cast<std::size_t>(w.PickState)];
  platform::Beep();
  return nullptr;
}

// The picked note (one line or several) for a pick step. Another element shows `notNote`
// and gives null, as do the events Picked() beeps at.
const tgDrawBase* PickedNote(TMDIChild& w, int event, int notNote, const char* notNoteText) {
  const tgDrawBase* e = Picked(w, event);
  if (e && e->Kind != EK_TEXT && e->Kind != EK_MULTI_TEXT) {
    ShowDrawError(notNote, notNoteText);
    return nullptr;
  }
  return e;
}

// A change: one undo step, erased, changed by `change`, drawn again.
template <class Change>
void ChangeElement(TMDIChild& w, int index, Change change) {
  if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
  RedrawElementOf(w, index, kErase);
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  change(e);
  RedrawElementOf(w, index, e.Color);
  w.Modified = 1;
}

void AskNotePosition(TMDIChild& w) {
  ShowPrompt(w, kAskNotePosition);
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  Step() = 2;
}

std::uint8_t* ArrowFieldOf(tgDrawBase& e) {
  switch (e.Kind) {
    case EK_LEADER_TEXT: return &e.LeaderText.Arrow;
    case EK_ARROW:
    case EK_ARROW2:
    case EK_ARROW3: return &e.Arrow.Arrow;
    case EK_BALLOON: return &e.Balloon.Arrow;
    case EK_GEOM_TOLERANCE: return &e.GeomTolerance.Arrow;
    default: return nullptr;
  }
}

// 5080 on a multi-line note: its text and alignment edited in the dialog.
// OK with no text beeps and waits for another pick.
void ChangeMultiLineNote(TMDIChild& w, int index) {
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  std::vector<std::string> lines = NoteLines(w.ElementString(e.Str1));
  int alignment = e.MultiText.Align;
  if (!RunMultiTextDialog(lines, alignment)) {
    CommandStep(w, CE_START);
    return;
  }
  const std::string text = JoinNoteLines(lines);
  if (text.empty()) {
    platform::Beep();
    return;
  }
  int longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, static_cast<int>(line.size()));
  ChangeElement(w, index, [&](tgDrawBase& m) {
    m.Str1 = w.AppendString(text);
    m.MultiText.Align = static_cast<std::uint8_t>(alignment);
    m.MultiText.LongestLine = longest;
    m.MultiText.LineCount = static_cast<std::int32_t>(lines.size());
  });
  CommandStep(w, CE_START);
}

}  // namespace

std::vector<std::string> NoteLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\r' || text[k] == '\n') {
      if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
      lines.emplace_back();
    } else {
      lines.back() += text[k];
    }
  }
  return lines;
}

std::string JoinNoteLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  // Lines left empty at the end of the memo add nothing to the note.
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

void MultiLineNoteCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskMultiNotePosition);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      Step() = 1;
      return;
    case 1: {
      if (!TakePoint(w, event, p)) return;
      ShowPrompt(w, kAskMultiNoteText);
      std::vector<std::string> lines;
      int alignment = 0;
      if (RunMultiTextDialog(lines, alignment))
        RecordSingle(w, w.AddMultiText(w.DefaultTextPen(), p.x, p.y, 0.0, BoxSize(),
                                       JoinNoteLines(lines), MainState().FontComboBoxValue,
                                       static_cast<std::uint8_t>(alignment), Slant(), 1));
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

double NoteSizeFromBox(std::string_view text) {
  double v = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || !(v > 0) || !std::isfinite(v)) return 3.2;
  return v;
}

void NoteCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      if (!Settings().TextAnglQueryCheck) {
        g_note_angle = 0;
        AskNotePosition(w);
        return;
      }
      ShowPrompt(w, kAskNoteAngle);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, g_note_angle);
      Step() = 1;
      return;
    case 1:
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      SetRepeatValue(false, 0);
      if (!(std::fabs(w.InputNumber) < 360)) {
        ShowDrawError(kMsgNoteAngleOutOfRange, "設定角度が範囲外です。");
        return;
      }
      g_note_angle = w.InputNumber;
      AskNotePosition(w);
      return;
    case 2:
      if (!TakePoint(w, event, p)) return;
      DrawState().annotation.g_points[0] = p;
      AskAnnotationText(w, kAskNoteText);
      Step() = 3;
      return;
    case 3: {
      std::string text;
      if (!TakeAnnotationText(w, event, kMsgInvalidText, kMsgNoteTextTooLong, "注記文字数は255文字までです。", text))
        return;
      const tgDPoint& at = DrawState().annotation.g_points[0];
      RecordSingle(w, w.AddText(w.DefaultTextPen(), at.x, at.y, g_note_angle * kDegree, BoxSize(),
                                text, MainState().FontComboBoxValue, Slant(), 1));
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void BalloonDiameterCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      AskPick(w, kPickBalloonToResize);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* e = Picked(w, event);
      if (!e) return;
      if (e->Kind != EK_BALLOON) {
        ShowDrawError(kMsgBalloonOnly, "風船のみが対象です。");
        return;
      }
      w.EditIndex1 = w.PickState;
      ShowPrompt(w, kAskNewBalloonDiameter);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, BalloonDiameter());
      Step() = 2;
      return;
    }
    case 2: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const double d = w.InputNumber;
      if (!(d >= 0.05 && d <= 300)) {
        ShowDrawError(kMsgNewBalloonDiameterOutOfRange, "風船直径が範囲外\n（300以内）");
        return;
      }
      SetRepeatValue(false, 0);
      BalloonDiameter() = d;
      ChangeElement(w, w.EditIndex1, [d](tgDrawBase& e) { e.Balloon.V[4] = d * 0.5; });
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void ChangeNoteTextCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      AskBodyPick(w, kPickTextToChange);
      Step() = 1;
      return;
    case 1: {
      if (event == CE_FREE_POINT && !TakeBodyClick(w, event)) return;
      const tgDrawBase* e = Picked(w, event);
      if (!e) return;
      if (e->Kind == EK_MULTI_TEXT) {
        ChangeMultiLineNote(w, w.PickState);
        return;
      }
      if (e->Kind != EK_TEXT && e->Kind != EK_LEADER_TEXT && e->Kind != EK_BALLOON &&
          e->Kind != EK_GEOM_TOLERANCE) {
        ShowDrawError(kMsgNoteNotChangeable, "対象外の注記です。");
        return;
      }
      w.EditIndex1 = w.PickState;
      const std::string old = w.ElementString(e->Str1);
      SetInputText(old);
      w.InputText = old;
      SetInputFocus(true);
      FillInputList(IL_QUICK_TEXT);
      ShowPrompt(w, kAskNewText);
      SetInputMode(w, 0, IF_TEXT);
      Step() = 3;
      return;
    }
    case 3: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      std::string text;
      if (!TakeAnnotationText(w, event, kMsgInvalidText, kMsgNoteTextTooLong, "注記文字数は255文字までです。", text))
        return;
      ChangeElement(w, w.EditIndex1, [&](tgDrawBase& e) { e.Str1 = w.AppendString(text); });
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void ChangeNoteSizeCommand(TMDIChild& w, int event) {
  if (Step() == 0) {
    AskPick(w, kPickNoteToResize);
    Step() = 1;
    return;
  }
  if (!PickedNote(w, event, kMsgResizeNoteOnly, "文字サイズ変更できるのは注記のみです。")) return;
  const double size = BoxSize();
  ChangeElement(w, w.PickState, [size](tgDrawBase& n) {
    if (n.Kind == EK_TEXT)
      n.Text.Size = size;
    else
      n.MultiText.Size = size;
  });
}

void ChangeNoteAngleCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskNewNoteAngle);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, g_change_angle);
      Step() = 1;
      return;
    case 1:
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      if (!(std::fabs(w.InputNumber) < 360)) {
        ShowDrawError(kMsgNewNoteAngleOutOfRange, "設定角度が範囲外です。");
        return;
      }
      SetRepeatValue(false, 0);
      g_change_angle = w.InputNumber;
      AskPick(w, kPickNoteToRotate);
      Step() = 2;
      return;
    case 2: {
      const tgDrawBase* e = Picked(w, event);
      if (!e) return;
      if (e->Kind != EK_TEXT) {
        ShowDrawError(kMsgRotateNoteOnly, "角度変更できるのは注記のみです。");
        return;
      }
      const double a = g_change_angle * kDegree;
      ChangeElement(w, w.PickState, [a](tgDrawBase& n) { n.Text.Angle = a; });
      return;
    }
    default:
      return;
  }
}

void ChangeArrowCommand(TMDIChild& w, int event) {
  if (Step() == 0) {
    AskPick(w, kPickArrowToChange);
    Step() = 1;
    return;
  }
  const tgDrawBase* e = Picked(w, event);
  if (!e) return;
  if (e->Kind == EK_TEXT) {
    ShowDrawError(kMsgNoArrow, "矢印がありません。");
    return;
  }
  const auto code = static_cast<std::uint8_t>(ArrowCodeFromButton(MainToolSwitches().ArrowButtonTag));
  ChangeElement(w, w.PickState, [code](tgDrawBase& n) {
    if (std::uint8_t* arrow = ArrowFieldOf(n)) *arrow = code;
  });
  CommandStep(w, CE_START);
}

void ChangeAllNoteSizesCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kConfirmResizeAllNotes);
      SetInputMode(w, 0, IF_YES_NO);
      Step() = 1;
      return;
    case 1: {
      if (event == CE_NO) {
        CommandStep(w, CE_START);
        return;
      }
      if (event != CE_YES) {
        platform::Beep();
        return;
      }
      const double size = BoxSize();
      bool recorded = false;
      if (w.Hooks.SetBusyCursor) w.Hooks.SetBusyCursor(true);
      for (std::int32_t i = 0; i < w.ElementCount; ++i) {
        tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
        if (w.IsDeleted(i) || e.Kind != EK_TEXT || e.Page != w.CurrentPage) continue;
        RedrawElementOf(w, i, kErase);
        recorded |= w.PushUndo(UO_BATCH_CHANGED, i);
        e.Text.Size = size;
        RedrawElementOf(w, i, e.Color);
      }
      if (w.Hooks.SetBusyCursor) w.Hooks.SetBusyCursor(false);
      if (recorded) {
        w.EndUndoStep();
        w.Modified = 1;
      }
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void ChangeNoteFontCommand(TMDIChild& w, int event) {
  if (Step() == 0) {
    AskBodyPick(w, kPickNoteForFont);
    Step() = 1;
    return;
  }
  if (event == CE_FREE_POINT && !TakeBodyClick(w, event)) return;
  if (!PickedNote(w, event, kMsgFontNoteOnly, "フォントが変更できるのは注記のみです。")) return;
  const std::string font = MainState().FontComboBoxValue;
  ChangeElement(w, w.PickState, [&](tgDrawBase& n) { n.Str2 = w.AppendString(font); });
}

}  // namespace qz
