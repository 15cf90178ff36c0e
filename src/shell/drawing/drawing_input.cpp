#include "shell/drawing/drawing_input.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "cam/cam_job.h"
#include "cam/mill/mill_holes.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/contour/contour_search.h"
#include "commands/edit/trapped_first.h"
#include "commands/picking.h"
#include "commands/snapping.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/help.h"
#include "platform/keys.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/rubber_band.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "appstate/own_texts.h"
#include "shell/window/command_input.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

using platform::Jp;

constexpr std::uint16_t kAppsKey = 0x5D;

std::vector<DrawingInput*>& Registry() {
  static std::vector<DrawingInput*> inputs;
  return inputs;
}

double ZoomFactor() { return ConfigDlg && ConfigDlg->ZoomFac > 0 ? ConfigDlg->ZoomFac : 1.5; }
int ScrollStep() { return ConfigDlg && ConfigDlg->ScrollFac > 0 ? ConfigDlg->ScrollFac : 150; }

bool ButtonDown(const char* name) {
  MainWindowControls* c = MainControls();
  platform::ToolButton* b = c ? c->Button(name) : nullptr;
  return b && b->Down();
}

void Repaint(TMDIChild& w, int flag) {
  if (w.Hooks.RepaintPage) w.Hooks.RepaintPage(w, flag);
}

}  // namespace

const std::vector<ShortCutEntry>& ShortCutTable() {
  static const std::vector<ShortCutEntry> table = {
      {"AcPoint", 'P', 0, "PointButton", false},
      {"AcLine", 'L', 1, "LineButton", false},
      {"AcLineBox", 'B', 1, "LineBoxButton", false},
      {"AcCircle", 'A', 2, "CircleButton", false},
      {"AcSymbol", 'S', 3, "SymbolButton", false},
      {"AcSymbolTurn", 'U', 3, "SymbolTurn180Button", false},
      {"AcDimHorizon", 'H', 4, "DimHorizonButton", false},
      {"AcDimVertical", 'V', 4, "DimVerticalButton", false},
      {"AcDimC", platform::scShift | 'C', 4, "DimCButton", false},
      {"AcDimR", platform::scShift | 'R', 4, "DimRButton", false},
      {"AcDimMove", 'X', 4, "DimMoveButton", false},
      {"AcDimFit", 'F', 4, "DimFitButton", false},
      {"AcFootKill", 'K', 4, "DimFootKillButton", false},
      {"AcDimEdit", 'W', 4, "DimEditButton", false},
      {"AcText", platform::VK_OEM_4, 5, "TextButton", true},
      {"AcTextMove", platform::VK_OEM_6, 5, "TextMoveButton", false},
      {"AcEdit", 'E', 7, "AjustButton", false},
      {"AcTrim", 'M', 7, "TrimButton", false},
      {"AcChamfer", 'C', 7, "ChamferButton", false},
      {"AcRound", 'R', 7, "RoundButton", false},
      {"AcDelete", platform::VK_DELETE, 7, "DeleteButton", true},
      {"AcLineType", 'I', 7, "LineTypeChengeButton", false},
      {"AcLineColor", 'J', 7, "LineColorChengeButton", false},
      {"AcTrap", 'T', 8, "TrapButton", false},
      {"AcContTrap", 'Z', 8, "ContTrapButton", false},
      {"AcOffset", 'O', 8, "OffsetButton", false},
      {"AcCae", 'Q', 9, "CaeButton", false},
      {"AcLength", platform::VK_OEM_3, 9, "ContLengthButton", false},
      {"AcGrid", 'G', -1, "", false},
      {"AcShortCut", 0, -1, "", true},
  };
  return table;
}

const std::vector<DrawingInput*>& OpenDrawingInputs() { return Registry(); }

DrawingInput* InputOf(const TMDIChild& window) {
  for (DrawingInput* in : Registry())
    if (&in->Window == &window) return in;
  return nullptr;
}

void ClickDrawingWindow(TMDIChild& window, int X, int Y, platform::ShiftState shift) {
  DrawingInput* in = InputOf(window);
  if (in) in->CommandClick(X, Y, shift);
}

void DrawingInput::CommandClick(int X, int Y, platform::ShiftState shift) {
  clicked_since_move_ = false;
  FormMouseDown(platform::MouseButton::mbLeft, shift | platform::ssLeft, X, Y);
  FormMouseUp(platform::MouseButton::mbLeft, shift, X, Y);
}

DrawingInput::DrawingInput(TMDIChild& window) : Component(nullptr), Window(window) {
  ClickWindowSeam() = &ClickDrawingWindow;
  ClientSizeSeam() = [](const TMDIChild& w, int& width, int& height) {
    const DrawingInput* in = InputOf(w);
    if (!in) return false;
    width = in->ClientWidth;
    height = in->ClientHeight;
    return true;
  };
  ActionList1 = new platform::ActionList(this);
  ActionList1->SetName("ActionList1");
  for (const ShortCutEntry& e : ShortCutTable()) {
    auto* a = new platform::Action(this);
    a->SetName(e.ActionName);
    a->SetShortCut(e.ShortCut);
    a->SetActionList(ActionList1);
    const std::string name = e.ActionName;
    a->SetEnabled(name == "AcShortCut" || name == "AcDelete" || name == "AcText" ||
                  name == "AcContTrap");
    a->OnExecute = [this](platform::Component* s) { AcShortCutExecute(s); };
  }

  PopupMenu1 = new platform::PopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  auto item = [this](platform::MenuItem* parent, const std::string& name, const char* caption,
                     std::intptr_t tag, int image) {
    auto* i = new platform::MenuItem(this);
    i->SetName(name);
    i->SetCaption(Jp(caption));
    i->SetTag(tag);
    i->SetImageIndex(image);
    parent->Add(i);
    return i;
  };
  platform::MenuItem* root = PopupMenu1->Items();
  item(root, "EndItem", "完了(&E)", 0, 27)->OnClick = [this](platform::Component* s) { EndItemClick(s); };
  item(root, "N1", "-", 0, -1);
  item(root, "SpoideItem", "属性取得", 0, 28)->OnClick = [this](platform::Component* s) { SpoideItemClick(s); };
  platform::MenuItem* types = item(root, "LineTypeItem", "線種(&L)", 0, -1);
  const char* const typeNames[] = {"実線", "破線", "点線", "１点鎖線", "２点鎖線", "３点鎖線", "作図線"};
  for (int i = 0; i < 7; ++i)
    item(types, "LineTypeItem" + std::to_string(i), typeNames[i], i, i)->OnClick =
        [this](platform::Component* s) { LineTypeItem0Click(s); };
  platform::MenuItem* widths = item(root, "LineWidthItem", "線幅(&W)", 0, -1);
  const char* const widthNames[] = {"細線", "中線", "太線"};
  for (int i = 1; i <= 3; ++i)
    item(widths, "WidthItem" + std::to_string(i), widthNames[i - 1], i, 6 + i)->OnClick =
        [this](platform::Component* s) { WidthItem1Click(s); };
  platform::MenuItem* colours = item(root, "ColorItem", "色(&C)", 0, -1);
  item(colours, "ColorItemA", "自動", -1, 10)->OnClick = [this](platform::Component* s) { ColorItemAClick(s); };
  const char* const colourNames[] = {"黒",   "赤", "緑", "青",   "黄色", "マジェンタ",
                                     "シアン", "白", "牡丹", "茶", "橙",   "薄緑",
                                     "明青", "赤紫", "明灰", "暗灰"};
  for (int i = 0; i < 16; ++i)
    item(colours, "ColorItem" + std::to_string(i), colourNames[i], i, 11 + i)->OnClick =
        [this](platform::Component* s) { ColorItemAClick(s); };

  Registry().push_back(this);
  // Every repaint forgets the cross-hair it has wiped.
  RendererOf(window).Hooks.DrawCrossHair = [](TMDIChild& w, int mode, int x, int y) {
    DrawCrossHair(w, mode, x, y);
    // Mode 0 comes at the end of a repaint of the page, which also forgets
    // the picked element: the pointer's place is to be taken again, by the
    // next move or the next click even where the pointer rests.
    if (mode == 0)
      if (DrawingInput* in = InputOf(w)) {
        in->AwaitsRepaint = false;
        w.LastMoveIgnored = true;
      }
  };
  RendererOf(window).Hooks.HighlightContour = [](TMDIChild& w) { HighlightContour(w); };
  RendererOf(window).Hooks.DrawCamPaths = [](TMDIChild& w) {
    DrawCamStages(w);
    if (CamJob().CamMode == 2) DrawMillPointMarks(w);
    DrawCamSearchRange(w);
  };
  // The show handler: the letter shortcuts follow the main window's switch.
  if (MainWindowControls* c = MainControls())
    EnableShortCutActions(c->Button("KbdShortCutButton")->Down());
}

DrawingInput::~DrawingInput() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  ForgetWorkContour(Window);
  DestroyComponents();
}

platform::Action* DrawingInput::FindAction(const char* name) const {
  return dynamic_cast<platform::Action*>(FindComponent(name));
}

platform::MenuItem* DrawingInput::FindItem(const char* name) const {
  return dynamic_cast<platform::MenuItem*>(FindComponent(name));
}

void DrawingInput::SendEvent(int event, bool scriptCode) {
  if (scriptCode && ScriptIsRunning())
    Window.InputState = event;
  else
    CommandStep(Window, event);
}

void DrawingInput::NextCandidate() {
  TMDIChild& w = Window;
  clicked_since_move_ = false;  // the candidate shown is the one to take
  if (w.PickCandidateCount > 1 && w.PickCycle < w.PickCandidateCount - 1) {
    Unhighlight(w);
    ++w.PickCycle;
    w.PickState = w.PickCandidates[w.PickCycle];
    if (w.Hooks.RedrawElement) w.Hooks.RedrawElement(w, w.PickState, kHitColour, 1);
  } else {
    platform::Beep();
  }
}

void DrawingInput::FormMouseMove(platform::ShiftState shift, int X, int Y) {
  TMDIChild& w = Window;
  if (!Active) return;
  const bool samePlace = X == w.LastMousePos[0] && Y == w.LastMousePos[1];
  if (samePlace && !w.LastMoveIgnored) return;
  w.LastMousePos = {X, Y};
  w.LastMoveIgnored = false;
  if (X != last_click_[0] || Y != last_click_[1]) clicked_since_move_ = false;
  if (AwaitsRepaint) {
    // The window has not taken this place as the pointer's: a click here
    // must still find its own point (see FormMouseDown).
    w.LastMoveIgnored = true;
    return;
  }
  if (w.IgnoreNextMove) {
    w.IgnoreNextMove = 0;
    // The move a click leaves behind at its own place; a move to another
    // place is the pointer's and is taken.
    if (samePlace) {
      w.LastMoveIgnored = true;
      return;
    }
  }
  if (ButtonDown("CrossCursorButton")) DrawCrossHair(w, 2, X, Y);
  if (shift & platform::ssMiddle) {
    PanBy(X, Y);
    return;
  }
  const tgDPoint p = ScreenToWorld(w, X, Y);
  const bool shiftHeld = (shift & platform::ssShift) != 0;
  FindNearestElement(w, p.x, p.y, shiftHeld);
  if (w.PickState == -1 && !shiftHeld) w.InputPoint = GridPoint(w, p.x, p.y);
  if (MainWindowControls* c = MainControls()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "X %.3f", w.InputPoint.x);
    c->StatusBar->Panels()[7]->SetText(buf);
    std::snprintf(buf, sizeof buf, "Y %.3f", w.InputPoint.y);
    c->StatusBar->Panels()[8]->SetText(buf);
  }
  DrawRubberBand(w, RB_ERASE | RB_DRAW);
}

void DrawingInput::PanBy(int X, int Y) {
  TMDIChild& w = Window;
  if (w.Cursor != CUR_SIZE_ALL) return;
  if (std::abs(X - w.PanAnchor[0]) < 5 && std::abs(Y - w.PanAnchor[1]) < 5) return;
  w.PushViewHistory();
  w.ViewOffset[0] += X - w.PanAnchor[0];
  w.ViewOffset[1] += Y - w.PanAnchor[1];
  Repaint(w, 0);
  w.PanAnchor = {X, Y};
}

void DrawingInput::FormMouseDown(platform::MouseButton button, platform::ShiftState shift, int X,
                                 int Y) {
  TMDIChild& w = Window;
  const EventKeyScope keys(shift);
  // A click where the window never heard the pointer move to (a tap, a
  // pointer warped there, or the move swallowed after the last click) takes
  // its point from that place, as if the pointer had moved there first.
  // A left click at the very pixel of the last one, with no move between,
  // whose point that click used up (nothing is found there now), finds its
  // element or point again: the command has moved on since.
  const bool again = clicked_since_move_ && button == platform::MouseButton::mbLeft && X == last_click_[0] &&
                     Y == last_click_[1] && w.PickState == -1;
  if (Active && (X != w.LastMousePos[0] || Y != w.LastMousePos[1] || w.LastMoveIgnored || again) && X >= 0 &&
      Y >= 0 && X <= ClientWidth && Y <= ClientHeight) {
    w.IgnoreNextMove = 0;
    if (again) w.LastMoveIgnored = true;
    FormMouseMove(shift & ~(platform::ssLeft | platform::ssRight | platform::ssMiddle), X, Y);
    }
  w.IgnoreNextMove = 1;
  if (X < 0 || Y < 0 || X > ClientWidth || Y > ClientHeight) return;
  // A click on the drawing gives it the keyboard.
  if (!w.HasFocus || (MainControls() && MainControls()->InputBoxFocused)) FocusInputBox(false);
  using platform::MouseButton;
  if (button == MouseButton::mbMiddle) {
    w.PushViewHistory();
    w.Cursor = CUR_SIZE_ALL;
    w.PanAnchor = {X, Y};
    return;
  }
  if (button == MouseButton::mbRight) {
    if (w.InputFlags & IF_YES_NO)
      SendEvent(CE_NO);
    else if (w.Cursor == CUR_NEXT)
      NextCandidate();
    else if (w.PickState != -2)
      ShowPopupMenu(X, Y);
    return;
  }
  // Left button.
  clicked_since_move_ = true;
  last_click_ = {X, Y};
  if (w.ContourMode != 0) {
    const int r = Seams().ContourSearchStep ? Seams().ContourSearchStep(w, X, Y) : 0;
    if (r == CE_CONTOUR_CLOSED || r == CE_CONTOUR_OPEN || r == CE_CONTOUR_STOPPED) SendEvent(r);
    return;
  }
  if (w.InputFlags & IF_YES_NO) {
    SendEvent(CE_YES);
    return;
  }
  if (w.PickState == -2) {
    DrawPickMarker(w, w.InputPoint.x, w.InputPoint.y);
    w.PickState = -1;
    SendEvent(CE_SNAP_POINT, true);
    return;
  }
  if (w.InputFlags & IF_FREE_POINT) {
    w.InputPoint = ScreenToWorld(w, X, Y);
    w.PickState = -1;
    SendEvent(CE_FREE_POINT);
    return;
  }
  const bool ctrl = (shift & platform::ssCtrl) != 0;
  if (ButtonDown("AutoPointButton") || !ctrl || (w.PickMask & PM_FREE_POINT)) {
    if ((w.InputFlags & IF_SNAP) && w.PickState == -3) {
      w.PickState = -1;
      SendEvent(CE_FREE_POINT, true);
    } else if (w.PickState == -1 || w.PickState == -3) {
      if (w.PickMask & PM_FREE_POINT)
        SendEvent(CE_FREE_POINT);
      else
        platform::Beep();
    } else if (w.PickState >= 0) {
      Unhighlight(w);
      if (ScriptIsRunning()) {
        w.InputState = CE_PICK;
      } else if ((w.InputFlags & IF_SNAP) && w.PickState < w.ElementCount &&
                 w.Elements[static_cast<std::size_t>(w.PickState)].Kind >= 16) {
        platform::Beep();
      } else {
        SendEvent(CE_PICK);
      }
    }
    return;
  }
  if (PickElement(w, X, Y)) SendEvent(CE_SNAP_POINT, true);
}

void DrawingInput::FormMouseUp(platform::MouseButton, platform::ShiftState shift, int, int) {
  const EventKeyScope keys(shift);
  TMDIChild& w = Window;
  w.IgnoreNextMove = 1;
  if (w.Cursor == CUR_SIZE_ALL) w.Cursor = (w.InputFlags & IF_YES_NO) ? CUR_ANSWER : CUR_DEFAULT;
}

void DrawingInput::FormMouseWheel(platform::ShiftState, int wheelDelta, int X, int Y) {
  TMDIChild& w = Window;
  if (!Active) {
    platform::Beep();
    return;
  }
  if (X < 0 || Y < 0 || X > ClientWidth || Y > ClientHeight) return;
  const bool zoomIn = wheelDelta > 0;
  if (zoomIn ? w.Scale > 10000 : w.Scale < 0.00001) {
    platform::Beep();
    return;
  }
  w.PushViewHistory();
  const int dx = w.ViewCentre[0] - X, dy = w.ViewCentre[1] - Y;
  w.ViewOffset[0] += dx;
  w.ViewOffset[1] += dy;
  SetZoomAt(w, zoomIn ? w.Scale * ZoomFactor() : w.Scale / ZoomFactor());
  w.ViewOffset[0] -= dx;
  w.ViewOffset[1] -= dy;
  Repaint(w, 1);
  w.ShowScale();
}

void DrawingInput::KeyDown(std::uint16_t key, platform::ShiftState shift) {
  const EventKeyScope keys(shift);
  shortcut_taken_ = false;
  if (platform::Action* a = ActionList1->FindShortCut(platform::MakeShortCut(key, shift))) {
    // The key's character, which follows, belongs to the shortcut too.
    shortcut_taken_ = true;
    a->Execute();
    return;
  }
  FormKeyDown(key, shift);
}

void DrawingInput::FormKeyDown(std::uint16_t& key, platform::ShiftState shift) {
  const EventKeyScope keys(shift);
  TMDIChild& w = Window;
  const bool shiftHeld = (shift & platform::ssShift) != 0;
  switch (key) {
    case platform::VK_BACK:
      SendEvent(CE_BACKSPACE);
      break;
    case platform::VK_ESCAPE:
      if (MainForm && MainForm->CurrentCommand < 0) {
        EraseRubberBand(w);
        if (MainForm->CurrentCommand == -5)
          if (MainWindowControls* c = MainControls()) c->Button("OriginButton")->SetDown(false);
        RestoreCommand();
      } else if (ScriptIsRunning()) {
        if (Seams().StopScript) Seams().StopScript();
      } else if (platform::ToolButton* trap = WaitsForATrap() && MainControls() ? MainControls()->Button("TrapButton") : nullptr) {
        // The command cannot start before something is trapped and its
        // prompt says so: Escape leaves it for the trap command the prompt
        // asks for, whose own prompt replaces the notice.
        trap->Click();
      } else {
        SendEvent(CE_START);
      }
      break;
    case platform::VK_PRIOR:
    case platform::VK_NEXT: {
      const double z = key == platform::VK_PRIOR ? w.Scale * ZoomFactor() : w.Scale / ZoomFactor();
      if (SetZoomAt(w, z)) {
        w.ShowScale();
        Repaint(w, 1);
      }
      break;
    }
    case platform::VK_END:
      if (w.ContourMode == 2) {
        w.ContourMode = 0;
        SendEvent(CE_CONTOUR_STOPPED);
      } else {
        SendEvent(CE_END);
      }
      break;
    case platform::VK_HOME:
      if (shiftHeld) {
        w.PushViewHistory();
        ZoomToFit(w);
      }
      Repaint(w, 1);
      break;
    case platform::VK_LEFT:
    case platform::VK_UP:
    case platform::VK_RIGHT:
    case platform::VK_DOWN: {
      w.PushViewHistory();
      const int step = ScrollStep() * (shiftHeld ? 2 : 1);
      if (key == platform::VK_LEFT) w.ViewOffset[0] += step;
      if (key == platform::VK_RIGHT) w.ViewOffset[0] -= step;
      if (key == platform::VK_UP) w.ViewOffset[1] += step;
      if (key == platform::VK_DOWN) w.ViewOffset[1] -= step;
      Repaint(w, 1);
      break;
    }
    case platform::VK_INSERT:
      if (w.Cursor == CUR_NEXT) NextCandidate();
      break;
    case kAppsKey:
      if (w.PickState != -2) ShowPopupMenu(w.LastMousePos[0], w.LastMousePos[1]);
      break;
    case platform::VK_F1:
      if (MainForm) ShowProgramHelp(*MainForm);
      break;
    default:
      break;
  }
}

void DrawingInput::FormKeyPress(char& key) {
  TMDIChild& w = Window;
  if (shortcut_taken_) {
    shortcut_taken_ = false;
    return;
  }
  const auto k = static_cast<unsigned char>(key);
  if (k == 0x81) {
    lead_byte_ = 1;
    return;
  }
  MainWindowControls* c = MainControls();
  if (lead_byte_ && k == '@') {
    if (c && !c->InputBoxFocused) FocusInputBox(true);
  } else if (std::isprint(k)) {
    if (OfferedShortcutOff(k)) {
      // A letter the help gives for a command, with the letter shortcuts
      // switched off and nothing to type: say how to switch them on.
      ShowErrorText(OwnLangText(0xF13632, "一文字のキーでコマンドを始めるには、ショートカット（F12）を入れて下さい。"));
    } else if (w.InputFlags & IF_YES_NO) {
      if (k == 'y' || k == 'Y') SendEvent(CE_YES);
      if (k == 'n' || k == 'N') SendEvent(CE_NO);
    } else if (k == ' ' && MainForm && MainForm->RepeatOn) {
      w.InputNumber = MainForm->RepeatValue;
      SendEvent(CE_VALUE);
    } else if ((w.InputFlags & (IF_NUMBER | IF_POINT | IF_TEXT)) && c) {
      // The character starts the input box's text, and the keys that
      // follow go there too.
      c->InputComboBox->SetText(k == ' ' ? std::string() : std::string(1, key));
      FocusInputBox(true);
    }
  }
  lead_byte_ = 0;
}

bool DrawingInput::OfferedShortcutOff(unsigned char k) {
  if (Window.InputFlags & (IF_NUMBER | IF_POINT | IF_TEXT | IF_YES_NO)) return false;
  const auto upper = static_cast<std::uint16_t>(std::toupper(k));
  for (const ShortCutEntry& e : ShortCutTable()) {
    if (e.Always || e.TabIndex < 0 || e.ShortCut != upper) continue;
    const platform::Action* a = FindAction(e.ActionName);
    return a != nullptr && !a->Enabled();
  }
  return false;
}

void DrawingInput::AcShortCutExecute(platform::Component* sender) {
  if (ScriptIsRunning()) {
    platform::Beep();
    return;
  }
  MainWindowControls* c = MainControls();
  if (!sender || !c) return;
  const std::string& name = sender->Name();
  if (name == "AcGrid") {
    platform::ToolButton* g = c->Button("GridSwitchButton");
    g->SetDown(!g->Down());
    // Repaints draw the grid by this switch, as after a click on the button.
    MainScreenSwitches().GridShown = g->Down();
    if (g->Down())
      DrawGrid(Window);
    else
      Repaint(Window, 0);
    return;
  }
  for (const ShortCutEntry& e : ShortCutTable()) {
    if (name != e.ActionName || e.TabIndex < 0) continue;
    c->CommandPanel->SetActivePage(c->CommandPanel->Pages(e.TabIndex));
    AcCommandExecute(c->Button(e.ButtonName));
    return;
  }
}

void DrawingInput::EnableShortCutActions(bool enabled) {
  for (const ShortCutEntry& e : ShortCutTable()) {
    if (e.Always) continue;
    if (platform::Action* a = FindAction(e.ActionName)) a->SetEnabled(enabled);
  }
}

void DrawingInput::EndItemClick(platform::Component*) { CommandStep(Window, CE_END); }

void DrawingInput::SpoideItemClick(platform::Component*) {
  if (MainWindowControls* c = MainControls()) AcCommandExecute(c->Button("SpoideButton"));
}

void DrawingInput::LineTypeItem0Click(platform::Component* sender) {
  static const char* const buttons[] = {"SolidButton",    "DashButton",     "DotButton",
                                        "DashDotButton",  "DashDot2Button", "DashDot3Button",
                                        "TempLineButton"};
  const auto tag = sender->Tag();
  if (tag < 0 || tag > 6) return;
  if (MainForm) MainForm->ChosenLineType = static_cast<std::int32_t>(tag);
  if (MainWindowControls* c = MainControls()) c->Button(buttons[tag])->SetDown(true);
}

void DrawingInput::WidthItem1Click(platform::Component* sender) {
  const auto tag = sender->Tag();
  if (tag < 1 || tag > 3) return;
  if (MainForm) MainForm->ChosenWidth = static_cast<std::int32_t>(tag);
  if (MainWindowControls* c = MainControls())
    c->Button("Dot" + std::to_string(tag) + "Button")->SetDown(true);
}

void DrawingInput::ColorItemAClick(platform::Component* sender) {
  const auto tag = sender->Tag();
  if (tag < -1 || tag > 15) return;
  if (MainForm) MainForm->ChosenColor = static_cast<std::int32_t>(tag);
  if (MainWindowControls* c = MainControls())
    c->Button(tag < 0 ? std::string("AutoPenButton") : "Pen" + std::to_string(tag) + "Button")
        ->SetDown(true);
}

void DrawingInput::ShowPopupMenu(int X, int Y) {
  const int type = MainForm ? MainForm->ChosenLineType : 0;
  const int width = MainForm ? MainForm->ChosenWidth : 1;
  const int colour = MainForm ? MainForm->ChosenColor : -1;
  FindItem("LineTypeItem")->SetImageIndex(type);
  FindItem("LineWidthItem")->SetImageIndex(width + 6);
  FindItem("ColorItem")->SetImageIndex(colour + 11);
  PopupX = X;
  PopupY = Y;
  const platform::TPoint at = ClientToScreen ? ClientToScreen({X, Y}) : platform::TPoint{X, Y};
  PopupMenu1->Popup(at.x, at.y);
}

}  // namespace qz
