#include "shell/window/command_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/command_table.h"
#include "shell/drawing/drawing_input.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/help.h"
#include "platform/shell_open.h"
#include "platform/timer.h"
#include "platform/paths.h"
#include "platform/numbers.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/rubber_band.h"
#include "shell/window/command_input.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/easy_calc.h"
#include "appstate/language_table.h"
#include "shell/window/main_form.h"
#include "appstate/own_texts.h"
#include "appstate/text_utils.h"

namespace qz {

namespace {

using platform::Jp;

// Buttons of the temporary commands that a drawing command's start releases.
const char* const kTemporaryButtons[] = {
    "BoxZoomButton", "ClipCutButton", "ClipCopyButton", "ClipPasteButton", "SpoideButton",
    "G55Button",     "G56Button",     "G57Button",      "G58Button",       "G59Button",
    "G55cButton",    "G56cButton",    "G57cButton",     "G58cButton",      "G59cButton"};

const char* const kCommandTabs[] = {"PointTab", "LineTab",  "CircleTab", "SymbolTab", "DimTab",
                                    "TextTab",  "MarkTab",  "EditTab",   "MoveTab",   "CaeTab",
                                    "ScriptTab", "CutMainTab", "MillMainTab"};

const char* const kSnapButtons[] = {"VertPointButton",   "CrossPointButton", "SidePointButton",
                                    "CenterPointButton", "PolePointButton",  "OnPointButton"};

// A display toggle: images up and down (-1 none), the repaint flag (-1
// none), and what it does without a drawing window.
struct Toggle {
  const char* Name;
  int ImageUp;
  int ImageDown;
  int RepaintFlag;
  bool BeepWithoutWindow;
  bool RepaintOnlyWhenUp;
};
const Toggle kToggles[] = {
    {"PageNextShowCheck", 0, 1, -1, false, false},  {"LayerNextShowCheck", 0, 1, -1, false, false},
    {"DimShowButton", 0, 1, 0, true, false},        {"TextShowButton", 2, 3, 0, true, false},
    {"NonWidthButton", -1, -1, 0, true, false},     {"CrossCursorButton", -1, -1, 0, false, true},
    {"BackPageColorCheck", -1, -1, 1, true, false}, {"BackLayerColorCheck", -1, -1, 1, true, false},
    {"TextSlantButton", 7, 8, -1, false, false},    {"DimCenterButton", 23, 24, -1, false, false},
    {"CopySwitchButton", 13, 14, -1, false, false}, {"MillMouseCtrlButton", 31, 32, -1, false, false},
};

platform::Control* AsControl(platform::Component* c) { return dynamic_cast<platform::Control*>(c); }

void SetPanel(MainWindowControls& c, int panel, const std::string& text) {
  if (panel < c.StatusBar->Panels().Count()) c.StatusBar->Panels()[panel]->SetText(text);
}

void ReleaseTemporaryButtons(MainWindowControls& c) {
  for (const char* name : kTemporaryButtons)
    if (platform::ToolButton* b = c.Button(name)) b->SetDown(false);
}

void FocusActiveWindow(MainWindowControls&) { FocusInputBox(false); }

// Mirrors the main window's switches that the renderer reads.
void SyncScreenSwitches(MainWindowControls& c) {
  ScreenSwitches& s = MainScreenSwitches();
  auto down = [&](const char* n) {
    platform::ToolButton* b = c.Button(n);
    return b && b->Down();
  };
  s.DimHidden = down("DimShowButton");
  s.TextHidden = down("TextShowButton");
  s.ThinDisplay = down("NonWidthButton");
  s.BackPageColour = down("BackPageColorCheck");
  s.BackLayerColour = down("BackLayerColorCheck");
  s.GridShown = down("GridSwitchButton");
}

}  // namespace

MainWindowControls* MainControls() { return MainForm ? MainForm->Controls : nullptr; }

TMDIChild* ActiveDrawingWindow() {
  MainWindowControls* c = MainControls();
  return c ? c->ActiveChild : nullptr;
}

namespace {

// The buttons the commands read, each with its place in ToolSwitches.
struct MirroredDown {
  const char* name;
  bool ToolSwitches::*field;
};
constexpr MirroredDown kMirroredDown[] = {
    {"AutoPointButton", &ToolSwitches::AutoPoint},
    {"VertPointButton", &ToolSwitches::VertPoint},
    {"CrossPointButton", &ToolSwitches::CrossPoint},
    {"SidePointButton", &ToolSwitches::SidePoint},
    {"PolePointButton", &ToolSwitches::PolePoint},
    {"CenterPointButton", &ToolSwitches::CenterPoint},
    {"OnPointButton", &ToolSwitches::OnPoint},
    {"BackPageColorCheck", &ToolSwitches::BackPageColour},
    {"BackLayerColorCheck", &ToolSwitches::BackLayerColour},
    {"DimShowButton", &ToolSwitches::DimHidden},
    {"TextShowButton", &ToolSwitches::TextHidden},
    {"CrossCursorButton", &ToolSwitches::CrossCursor},
    {"CopySwitchButton", &ToolSwitches::CopySwitch},
    {"MillMouseCtrlButton", &ToolSwitches::MillMouseCtrl},
    {"DimCenterButton", &ToolSwitches::DimCenterButtonDown},
    {"TextSlantButton", &ToolSwitches::TextSlantButtonDown},
};

// The option buttons whose tag the commands read.
struct MirroredTag {
  const char* name;
  int ToolSwitches::*field;
};
constexpr MirroredTag kMirroredTag[] = {
    {"ArrowButton", &ToolSwitches::ArrowButtonTag},
    {"DimRoundButton", &ToolSwitches::DimRoundButtonTag},
};

}  // namespace

void MainWindowControls::MirrorButton(platform::ToolButton& b) {
  if (b.Name() == "DimRuisinButton") {
    b.OnStateChange = [](platform::ToolButton& s) {
      MainToolSwitches().DimRunningVariant = s.ImageIndex();
    };
  }
  for (const MirroredDown& m : kMirroredDown) {
    if (b.Name() != m.name) continue;
    b.OnStateChange = [field = m.field](platform::ToolButton& s) {
      MainToolSwitches().*field = s.Down();
    };
  }
  for (const MirroredTag& m : kMirroredTag) {
    if (b.Name() != m.name) continue;
    b.OnStateChange = [field = m.field](platform::ToolButton& s) {
      MainToolSwitches().*field = static_cast<int>(s.Tag());
    };
  }
  if (b.OnStateChange) b.OnStateChange(b);
}

MainWindowControls::MainWindowControls() : Component(nullptr) {
  // What the lower layers ask of the window. Each answer looks up the
  // installed main window's controls itself, so the seams stay valid.
  MainWindowSeams& seams = WindowSeams();
  seams.SetRepeatValue = &ShowRepeatValue;
  seams.FillInputList = &FillInputBoxList;
  seams.SetInputText = [](const std::string& text) {
    if (MainWindowControls* c = MainControls()) c->InputComboBox->SetText(text);
  };
  seams.SetInputFocus = &FocusInputBox;
  seams.TextSizeText = [] { return MainControls() ? MainControls()->TextSizeCombo->Text() : std::string(); };
  seams.SetStatusText = [](int panel, const std::string& text) {
    MainWindowControls* c = MainControls();
    if (!c) return false;
    if (panel < c->StatusBar->Panels().Count()) c->StatusBar->Panels()[panel]->SetText(text);
    return true;
  };
  seams.RestoreCommand = &RestoreCommand;
  seams.SetOriginButton = [](bool down) {
    if (MainWindowControls* c = MainControls())
      if (platform::ToolButton* b = c->Button("OriginButton")) b->SetDown(down);
  };
  seams.ShowAttributes = [](int lineType, int width, int pen, const std::string& textSize) {
    MainWindowControls* c = MainControls();
    if (!c) return;
    const char* const lineTypes[] = {"SolidButton",   "DashButton",     "DotButton",     "DashDotButton",
                                     "DashDot2Button", "DashDot3Button", "TempLineButton"};
    if (lineType >= 0 && lineType <= 6) c->Button(lineTypes[lineType])->SetDown(true);
    if (width >= 1 && width <= 3) c->Button("Dot" + std::to_string(width) + "Button")->SetDown(true);
    if (pen >= 0 && pen <= 15) c->Button("Pen" + std::to_string(pen) + "Button")->SetDown(true);
    if (!textSize.empty()) c->TextSizeCombo->SetText(textSize);
  };
  seams.RefreshFrameList = [] {
    if (MainForm) MainForm->FillFrameList();
  };
  seams.MarkWorkOffset = [](int number, const std::string& hint) {
    MainWindowControls* c = MainControls();
    if (!c) return;
    for (const char* suffix : {"Button", "cButton"})
      if (platform::ToolButton* b = c->Button("G" + std::to_string(number) + suffix)) {
        b->SetImageIndex(1);
        b->SetHint(hint);
      }
  };
  StatusBar = new platform::StatusBar(this);
  StatusBar->SetName("StatusBar");
  // Twelve panels of the drawing and the command, and one that says a
  // failed automatic backup until the next one succeeds.
  for (int i = 0; i < 13; ++i) StatusBar->Panels().Add();
  InputComboBox = new platform::ComboBox(this);
  InputComboBox->SetName("InputComboBox");
  InputComboBox->SetDropDownCount(30);
  TextSizeCombo = new platform::ComboBox(this);
  TextSizeCombo->SetName("TextSizeCombo");
  EasyCalc = new TEasyCalc(this);
  EasyCalc->SetName("EasyCalc");
  CommandPanel = new platform::PageControl(this);
  CommandPanel->SetName("CommandPanel");
  for (const char* tab : kCommandTabs) {
    auto* sheet = new platform::TabSheet(this);
    sheet->SetName(tab);
    sheet->SetPageControl(CommandPanel);
  }

  // Command buttons: the dispatch table, the second set of work-offset
  // buttons, and the local-origin button that presses OriginDummyButton.
  for (const CommandEntry& e : CommandTable()) {
    platform::ToolButton* b = MakeButton(e.ButtonName, e.Number);
    b->OnClick = [](platform::Component* s) { AcCommandExecute(s); };
  }
  for (int g = 54; g <= 59; ++g) {
    platform::ToolButton* b = MakeButton("G" + std::to_string(g) + "cButton", -g);
    b->OnClick = [](platform::Component* s) { AcCommandExecute(s); };
  }
  Button("DimRuisinButton")->OnClick = [](platform::Component* s) { DropDownButtonClick(s); };
  Button("KikaKousaButton")->OnClick = [](platform::Component* s) { DropDownButtonClick(s); };

  // Attribute buttons, one group each.
  const char* const lineTypes[] = {"SolidButton",    "DashButton",     "DotButton",
                                   "DashDotButton",  "DashDot2Button", "DashDot3Button",
                                   "TempLineButton"};
  for (int i = 0; i < 7; ++i)
    MakeButton(lineTypes[i], i, 1)->OnClick = [](platform::Component* s) { LineTypeButtonClick(s); };
  for (int i = 1; i <= 3; ++i)
    MakeButton("Dot" + std::to_string(i) + "Button", i, 2)->OnClick =
        [](platform::Component* s) { WidthButtonClick(s); };
  MakeButton("AutoPenButton", -1, 3)->OnClick = [](platform::Component* s) { PenButtonClick(s); };
  for (int i = 0; i < 16; ++i)
    MakeButton("Pen" + std::to_string(i) + "Button", i, 3)->OnClick =
        [](platform::Component* s) { PenButtonClick(s); };
  Button("SolidButton")->SetDown(true);
  Button("Dot1Button")->SetDown(true);
  Button("AutoPenButton")->SetDown(true);

  // Option and toggle buttons.
  MakeButton("ArrowButton", 1);
  MakeButton("DimRoundButton", 2);
  platform::ToolButton* scale = MakeButton("DimOutScaleButton", 0);
  scale->SetCaption("1.0");
  scale->OnClick = [](platform::Component* s) { DimOutScaleButtonClick(s); };
  for (const Toggle& t : kToggles) {
    platform::ToolButton* b = MakeButton(t.Name, 0);
    b->SetStyle(platform::ToolButtonStyle::tbsCheck);
    if (t.ImageUp >= 0) b->SetImageIndex(t.ImageUp);
    b->OnClick = [](platform::Component* s) { ToggleButtonClick(s); };
  }

  // Buttons around the input box.
  platform::ToolButton* repeat = MakeButton("RepeatButton", 0);
  repeat->SetEnabled(false);
  repeat->OnClick = [](platform::Component* s) { RepeatButtonClick(s); };
  for (const char* name : kSnapButtons) MakeButton(name, 0)->SetStyle(platform::ToolButtonStyle::tbsCheck);
  platform::ToolButton* autoPoint = MakeButton("AutoPointButton", 0);
  autoPoint->SetStyle(platform::ToolButtonStyle::tbsCheck);
  autoPoint->OnClick = [](platform::Component* s) { AutoPointButtonClick(s); };
  if (ConfigDlg) {
    const bool states[] = {ConfigDlg->VertPointCheck,   ConfigDlg->CrossPointCheck,
                           ConfigDlg->SidePointCheck,   ConfigDlg->CenterPointCheck,
                           ConfigDlg->PolePointCheck,   ConfigDlg->OnPointCheck};
    for (int i = 0; i < 6; ++i) Button(kSnapButtons[i])->SetDown(states[i]);
    autoPoint->SetDown(ConfigDlg->AutoPointCheck);
  }
  platform::ToolButton* grid = MakeButton("GridSwitchButton", 0);
  grid->SetStyle(platform::ToolButtonStyle::tbsCheck);
  grid->OnClick = [](platform::Component* s) { GridSwitchButtonClick(s); };
  MakeButton("ScaleButton", 0)->OnClick = [](platform::Component* s) { ScaleButtonClick(s); };
  MakeButton("GridButton", 0)->OnClick = [](platform::Component* s) { GridButtonClick(s); };
  MakeButton("OriginButton", 0)->OnClick = [](platform::Component* s) { OriginButtonClick(s); };
  platform::ToolButton* kbd = MakeButton("KbdShortCutButton", 0);
  kbd->SetStyle(platform::ToolButtonStyle::tbsCheck);
  kbd->SetDown(true);
  kbd->OnClick = [](platform::Component* s) { KbdShortCutButtonClick(s); };

  // Option menus.
  ArrowMenu = new platform::PopupMenu(this);
  // The first and last captions; the form resource names the others.
  for (int i = 0; i < 9; ++i)
    MakeItem(ArrowMenu, "Arrow" + std::to_string(i) + "Item",
             i == 0 ? Jp("なし") : (i == 8 ? Jp("三角（塗り）") : ""), i, i)
        ->OnClick = [](platform::Component* s) { ArrowItemClick(s); };
  DimRoundMenu = new platform::PopupMenu(this);
  const char* const rounds[] = {"0", "0.1", "0.01", "0.001", "0.0001", "0.00001"};
  for (int i = 0; i < 6; ++i)
    MakeItem(DimRoundMenu, i == 0 ? std::string("DimRoundItem0") : "MenuItem" + std::to_string(i + 1),
             rounds[i], i, 25 + i)->OnClick = [](platform::Component* s) { DimRoundItemClick(s); };
  DimRuisinMenu = new platform::PopupMenu(this);
  // The item's picture (13 horizontal, 14 vertical, 15 parallel) goes to
  // the button, whose picture tells the command the variant.
  MakeItem(DimRuisinMenu, "DimRuisinHItem", Jp("累進横"), 0, 13);
  MakeItem(DimRuisinMenu, "DimRuisinVItem", Jp("累進縦"), 1, 14);
  MakeItem(DimRuisinMenu, "DimRuisinDItem", Jp("累進平行"), 2, 15);
  for (int i = 0; i < DimRuisinMenu->Items()->Count(); ++i)
    DimRuisinMenu->Items()->Items(i)->OnClick = [](platform::Component* s) { DropDownItemClick(s); };
  KikaKousaMenu = new platform::PopupMenu(this);
  for (int i = 0; i <= 14; ++i)
    MakeItem(KikaKousaMenu, "KikaKousa" + std::to_string(i) + "Item",
             i == 0 ? Jp("基準") : (i == 14 ? Jp("全振れ") : ""), i, 20 + i)
        ->OnClick = [](platform::Component* s) { DropDownItemClick(s); };

  // Each option menu drops down from its button.
  for (auto [button, menu] : {std::pair{"ArrowButton", ArrowMenu}, std::pair{"DimRoundButton", DimRoundMenu},
                              std::pair{"DimRuisinButton", DimRuisinMenu},
                              std::pair{"KikaKousaButton", KikaKousaMenu}}) {
    platform::ToolButton* b = Button(button);
    b->SetStyle(platform::ToolButtonStyle::tbsDropDown);
    b->SetDropdownMenu(menu);
  }

  RuisinTimer = new platform::Timer(this);
  RuisinTimer->SetName("RuisinTimer");
  KikaKousaTimer = new platform::Timer(this);
  KikaKousaTimer->SetName("KikaKousaTimer");
  for (auto [timer, button] : {std::pair{RuisinTimer, "DimRuisinButton"},
                               std::pair{KikaKousaTimer, "KikaKousaButton"}}) {
    timer->SetInterval(10);
    timer->SetEnabled(false);
    platform::Timer* t = timer;
    platform::ToolButton* b = Button(button);
    timer->OnTimer = [t, b](platform::Component*) {
      b->SetDown(true);
      t->SetEnabled(false);
    };
  }
}

MainWindowControls::~MainWindowControls() {
  if (MainForm && MainForm->Controls == this) MainForm->Controls = nullptr;
  for (platform::ToolButton* b : buttons_) b->OnStateChange = nullptr;
  DestroyComponents();
  MainToolSwitches() = ToolSwitches{};
}

platform::ToolButton* MainWindowControls::MakeButton(const std::string& name, std::intptr_t tag,
                                                     int groupIndex) {
  platform::ToolBar* bar = nullptr;
  if (groupIndex != 0) {
    // Each group sits on a bar of its own so that pressing one raises the others.
    const std::string barName = "GroupBar" + std::to_string(groupIndex);
    bar = dynamic_cast<platform::ToolBar*>(FindComponent(barName));
    if (!bar) {
      bar = new platform::ToolBar(this);
      bar->SetName(barName);
    }
  }
  auto* b = new platform::ToolButton(this);
  b->SetName(name);
  b->SetTag(tag);
  if (bar) {
    b->SetParent(bar);
    b->SetGroupIndex(groupIndex);
  }
  MirrorButton(*b);
  buttons_.push_back(b);
  return b;
}

platform::MenuItem* MainWindowControls::MakeItem(platform::Menu* menu, const std::string& name,
                                                 const std::string& caption, std::intptr_t tag,
                                                 int image) {
  auto* item = new platform::MenuItem(this);
  item->SetName(name);
  item->SetCaption(caption);
  item->SetTag(tag);
  item->SetImageIndex(image);
  menu->Items()->Add(item);
  items_.push_back(item);
  return item;
}

platform::ToolButton* MainWindowControls::Button(std::string_view name) const {
  for (platform::ToolButton* b : buttons_)
    if (b->Name() == name) return b;
  return nullptr;
}

platform::MenuItem* MainWindowControls::Item(std::string_view name) const {
  for (platform::MenuItem* i : items_)
    if (i->Name() == name) return i;
  return nullptr;
}

void MainWindowControls::AddChild(TMDIChild* window) {
  if (!window) return;
  if (std::find(OpenChildren.begin(), OpenChildren.end(), window) == OpenChildren.end())
    OpenChildren.push_back(window);
  ActiveChild = window;
}

void MainWindowControls::RemoveChild(TMDIChild* window) {
  OpenChildren.erase(std::remove(OpenChildren.begin(), OpenChildren.end(), window),
                     OpenChildren.end());
  if (ActiveChild == window) ActiveChild = OpenChildren.empty() ? nullptr : OpenChildren.back();
}

void AcCommandExecute(platform::Component* sender) {
  MainWindowControls* c = MainControls();
  if (!c || !c->ActiveChild || !sender) return;
  // A greyed-out command (its code is not there yet) is not started by a
  // shortcut either.
  if (auto* b = dynamic_cast<platform::ToolButton*>(sender); b && !b->Enabled()) {
    platform::Beep();
    return;
  }
  TMDIChild& w = *c->ActiveChild;
  const std::intptr_t tag = sender->Tag();
  if (tag < 0) {
    if (MainForm->CurrentCommand < 0) {
      EraseRubberBand(w);
      RestoreCommand();
      return;
    }
    MainForm->SavedStep = MainForm->CurrentStep;
    MainForm->SavedPrompt = c->StatusBar->Panels()[1]->Text();
    MainForm->SavedPickMask = w.PickMask;
    MainForm->SavedInputFlags = w.InputFlags;
    MainForm->SavedRubberMode = w.RubberMode;
    MainForm->SavedCursor = static_cast<std::int16_t>(w.Cursor);
  }
  if (tag >= 0 && MainForm->CurrentCommand < 0) ReleaseTemporaryButtons(*c);
  if (MainForm->PressedButtonName != sender->Name())
    if (platform::ToolButton* old = c->Button(MainForm->PressedButtonName)) old->SetDown(false);
  if (auto* b = dynamic_cast<platform::ToolButton*>(sender)) b->SetDown(true);
  FocusActiveWindow(*c);
  if (tag >= 0) MainForm->PressedButtonName = sender->Name();
  if (platform::Control* ctl = AsControl(sender)) SetPanel(*c, 0, ctl->Hint());
  // The command shows its own prompt; nothing of the one before stays.
  SetPanel(*c, 1, "");
  MainForm->CurrentCommand = static_cast<std::int32_t>(tag);
  if (c->QuickSymbolPending) {
    c->QuickSymbolPending = 0;
    MainForm->CurrentStep = 2;
    CommandStep(w, CE_RESTART);
  } else {
    MainForm->CurrentStep = 0;
    CommandStep(w, CE_START);
  }
}

void RestoreCommand() {
  MainWindowControls* c = MainControls();
  if (!c) return;
  if (platform::ToolButton* b = c->Button(MainForm->PressedButtonName)) {
    b->SetDown(true);
    MainForm->CurrentCommand = static_cast<std::int32_t>(b->Tag());
    SetPanel(*c, 0, b->Hint());
  }
  MainForm->CurrentStep = MainForm->SavedStep;
  SetPanel(*c, 1, MainForm->SavedPrompt);
  if (TMDIChild* w = c->ActiveChild) {
    w->PickMask = MainForm->SavedPickMask;
    w->InputFlags = MainForm->SavedInputFlags;
    w->RubberMode = MainForm->SavedRubberMode;
    w->Cursor = MainForm->SavedCursor;
    if (MainForm->SavedRubberMode != 0) DrawRubberBand(*w, RB_ERASE);
  }
  ReleaseTemporaryButtons(*c);
  if (c->ActiveChild && CurrentCamMode() != 0) DrawCamPaths(*c->ActiveChild);
}

void ShowRepeatValue(bool on, double value) {
  if (MainForm) MainForm->RepeatOn = on ? 1 : 0;
  MainWindowControls* c = MainControls();
  platform::ToolButton* b = c ? c->Button("RepeatButton") : nullptr;
  if (on) {
    if (MainForm) MainForm->RepeatValue = value;
    if (b) {
      b->SetEnabled(true);
      b->SetCaption(FloatToTrimmedText(value, 5));
    }
  } else if (b) {
    b->SetEnabled(false);
    b->SetCaption("");
  }
}

void SetGridCaption(double pitch) {
  if (MainWindowControls* c = MainControls())
    c->Button("GridButton")->SetCaption(FloatToTrimmedText(pitch, 3));
}

void QuickSymbolButtonClick(platform::Component* button) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  if (platform::Control* ctl = AsControl(button)) c->CurrentSymbolName = ctl->Hint();
  c->QuickSymbolPending = 1;
  AcCommandExecute(c->Button("SymbolButton"));
  // A start that did not happen (no drawing open, the button greyed) must
  // not hand step 2 to whatever command starts next.
  c->QuickSymbolPending = 0;
}

void LineTypeButtonClick(platform::Component* sender) {
  if (MainForm) MainForm->ChosenLineType = static_cast<std::int32_t>(sender->Tag());
  if (auto* b = dynamic_cast<platform::ToolButton*>(sender)) b->SetDown(true);
}

void WidthButtonClick(platform::Component* sender) {
  if (MainForm) MainForm->ChosenWidth = static_cast<std::int32_t>(sender->Tag());
  if (auto* b = dynamic_cast<platform::ToolButton*>(sender)) b->SetDown(true);
}

void PenButtonClick(platform::Component* sender) {
  if (MainForm) MainForm->ChosenColor = static_cast<std::int32_t>(sender->Tag());
  if (auto* b = dynamic_cast<platform::ToolButton*>(sender)) b->SetDown(true);
}

void ArrowItemClick(platform::Component* sender) {
  MainWindowControls* c = MainControls();
  auto* item = dynamic_cast<platform::MenuItem*>(sender);
  if (!c || !item) return;
  platform::ToolButton* b = c->Button("ArrowButton");
  SetOptionButtonTag(*b, item->Tag());
  b->SetImageIndex(item->ImageIndex());
}

void DimRoundItemClick(platform::Component* sender) {
  MainWindowControls* c = MainControls();
  auto* item = dynamic_cast<platform::MenuItem*>(sender);
  if (!c || !item) return;
  platform::ToolButton* b = c->Button("DimRoundButton");
  b->SetImageIndex(item->ImageIndex());
  SetOptionButtonTag(*b, item->Tag());
}

void SetOptionButtonTag(platform::ToolButton& button, std::intptr_t tag) {
  button.SetTag(tag);
  if (button.OnStateChange) button.OnStateChange(button);
}

void DimOutScaleButtonClick(platform::Component*) {
  MainWindowControls* c = MainControls();
  if (!c || !MainForm) return;
  platform::ToolButton* b = c->Button("DimOutScaleButton");
  auto switchOff = [&] {
    b->SetDown(false);
    b->SetCaption("1.0");
    b->SetHint(GetLangText(MainForm, 0x142300));
    b->SetImageIndex(31);
    MainForm->DimValueScale = 1.0;
  };
  if (MainForm->DimValueScale != 1.0) {
    switchOff();
    return;
  }
  std::string answer;
  if (!platform::InputQuery(MainForm->TitleText, GetLangText(MainForm, 0x142310), answer)) {
    switchOff();
    return;
  }
  double v = 0;
  if (!ParseDecimalText(answer, v) || v < 0.01 || v > 100) {
    platform::Beep();
    return;
  }
  MainForm->DimValueScale = v;
  b->SetCaption(platform::FormatGeneral(v, 15, true));
  if (v == 1.0) {
    switchOff();
    return;
  }
  b->SetHint(GetLangText(MainForm, 0x142300) + "=" + b->Caption());
  b->SetDown(true);
  b->SetImageIndex(32);
}

void ToggleButtonClick(platform::Component* sender) {
  MainWindowControls* c = MainControls();
  auto* b = dynamic_cast<platform::ToolButton*>(sender);
  if (!c || !b) return;
  const Toggle* t = nullptr;
  for (const Toggle& k : kToggles)
    if (b->Name() == k.Name) t = &k;
  if (!t) return;
  if (t->RepaintFlag >= 0 && !c->ActiveChild) {
    if (t->BeepWithoutWindow) platform::Beep();
    return;
  }
  if (t->ImageUp >= 0) b->SetImageIndex(b->Down() ? t->ImageDown : t->ImageUp);
  SyncScreenSwitches(*c);
  if (t->RepaintFlag < 0) return;
  if (t->RepaintOnlyWhenUp && b->Down()) return;
  TMDIChild& w = *c->ActiveChild;
  if (w.Hooks.RepaintPage) w.Hooks.RepaintPage(w, t->RepaintFlag);
}

void DropDownItemClick(platform::Component* sender) {
  MainWindowControls* c = MainControls();
  auto* item = dynamic_cast<platform::MenuItem*>(sender);
  if (!c || !item) return;
  const bool ruisin = item->Name().rfind("DimRuisin", 0) == 0;
  platform::ToolButton* b = c->Button(ruisin ? "DimRuisinButton" : "KikaKousaButton");
  b->SetImageIndex(item->ImageIndex());
  b->SetHint(item->Caption());
  AcCommandExecute(b);
}

void DropDownButtonClick(platform::Component* sender) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  AcCommandExecute(sender);
  if (!c->ActiveChild) return;
  if (sender->Name() == "DimRuisinButton")
    c->RuisinTimer->SetEnabled(true);
  else if (sender->Name() == "KikaKousaButton")
    c->KikaKousaTimer->SetEnabled(true);
}

bool CommandPanelChanging() {
  if (ScriptIsRunning()) {
    platform::Beep();
    return false;
  }
  return true;
}

void CommandPanelMouseMove(platform::Component* sender, int tabIndex) {
  MainWindowControls* c = MainControls();
  if (!c || !sender || std::string_view(sender->ClassName()) != "TPageControl") return;
  if (!ConfigDlg || ConfigDlg->CommandTabClickCheck) return;
  // The tab's own page: in CUT and MILL mode tabs are hidden, and a tab's
  // position is no longer its page's index.
  platform::TabSheet* sheet = c->CommandPanel->PageForTab(tabIndex);
  if (!sheet || c->CommandPanel->ActivePage() == sheet) return;
  if (!CommandPanelChanging()) return;
  c->CommandPanel->SetActivePage(sheet);
}

void KbdShortCutButtonClick(platform::Component*) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  const bool on = c->Button("KbdShortCutButton")->Down();
  for (DrawingInput* in : OpenDrawingInputs()) in->EnableShortCutActions(on);
  if (c->InputBoxFocused) FocusActiveWindow(*c);
}

void AcKbdShortCutExecute(platform::Component* sender) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  platform::ToolButton* b = c->Button("KbdShortCutButton");
  b->SetDown(!b->Down());
  KbdShortCutButtonClick(sender);
}

void WatchDocumentOpening(const std::string& nativePath, std::function<void()> onFailure) {
  auto opening = std::make_shared<platform::DocumentOpening>(nativePath);
  std::string why;
  if (opening->Poll(why) == -1) {
    if (onFailure) onFailure();
    return;
  }
  if (!MainForm) return;
  // The opener may take seconds to find that nothing can show the file; the
  // window goes on meanwhile and is told when it has.
  auto* timer = new platform::Timer(MainForm);
  timer->SetInterval(200);
  auto ticks = std::make_shared<int>(0);
  timer->OnTimer = [timer, opening, onFailure, ticks](platform::Component*) {
    std::string message;
    const int state = opening->Poll(message);
    if (state == 1 && ++*ticks < 300) return;  // watched for a minute at most
    timer->SetEnabled(false);
    if (state == -1 && onFailure) onFailure();
    platform::Application::QueueCall([timer] { delete timer; });
  };
  timer->SetEnabled(true);
}

void ShowProgramHelp(TMainForm& form) {
  auto say = [](const std::string& text, const std::string& path) {
    platform::MessageBox(text + "\n" + platform::FromNativePath(path), MainForm ? MainForm->TitleText : std::string(),
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
  };
  auto noBrowser = [] {
    return OwnLangText(0xF12200,
                       "ヘルプを表示するプログラム（ブラウザ）が見つからないため、ヘルプを開けませんでした。"
                       "ヘルプファイル：");
  };
  if (platform::HelpDocumentOpener()) {
    const platform::HelpResult r = platform::OpenHelp(form.ProgramFolder);
    if (r.status == platform::HelpStatus::kOpenFailed) say(noBrowser(), r.path);
    if (r.status == platform::HelpStatus::kMissing) say(OwnLangText(0xF12201, "ヘルプファイルが見つかりません："), r.path);
    return;
  }
  const std::string path = platform::FindHelpFile(form.ProgramFolder);
  if (path.empty()) {
    std::string folder = form.ProgramFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    say(OwnLangText(0xF12201, "ヘルプファイルが見つかりません："), folder + "QZCAD8.chm");
    return;
  }
  WatchDocumentOpening(path, [say, noBrowser, path] { say(noBrowser(), path); });
}

}  // namespace qz
