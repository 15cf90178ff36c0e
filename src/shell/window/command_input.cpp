#include "shell/window/command_input.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/picking.h"
#include "document/mdi_child.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/message_box_shown.h"
#include "platform/form.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/numbers.h"
#include "render/page_repaint.h"
#include "shell/window/small_components.h"
#include "render/render_state.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_input.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/easy_calc.h"
#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "shell/window/main_form.h"
#include "appstate/text_utils.h"

namespace qz {

namespace {

const char* const kSnapButtons[] = {"VertPointButton",   "CrossPointButton", "SidePointButton",
                                    "CenterPointButton", "PolePointButton",  "OnPointButton"};

// Whether one of + - * / occurs from the second character on.
bool HasOperator(std::string_view text) {
  return text.size() > 1 && text.find_first_of("+-*/", 1) != std::string_view::npos;
}

// A part of a typed value: evaluated when it holds an operator, else
// converted. False (after a beep, when `beep`) when neither works.
bool ReadPart(TEasyCalc& calc, std::string_view text, double& value, bool& evaluated, bool beep = true) {
  evaluated = HasOperator(text);
  const bool ok = evaluated ? calc.Evaluate(text, value) : ParseDecimalText(text, value);
  if (!ok && beep) platform::Beep();
  return ok;
}

// Text typed at a point step that gives no point (a note's text typed before
// its place was given, a typo): the user is told, and the text stays in the
// box to be mended or cleared.
void RefuseTypedPoint() {
  ShowErrorText(OwnLangText(0xF13620, "座標を x,y の形で入力して下さい（例 10,20）。入力した文字は入力欄に残っています。"));
}

std::string BlanksToCommas(std::string text) {
  for (char& ch : text)
    if (ch == ' ') ch = ',';
  return text;
}

// Hands a typed number or point to the command, or to a waiting script.
void SendTypedValue(TMDIChild& w) {
  if (ScriptIsRunning())
    w.InputState = 1;
  else
    CommandStep(w, CE_VALUE);
}

void FocusWindow(MainWindowControls&) { FocusInputBox(false); }

}  // namespace

void FocusInputBox(bool focused) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  TDrawingWindow* window = c->ActiveChild ? DrawingWindowOf(*c->ActiveChild) : nullptr;
  c->InputBoxFocused = focused;
  if (c->ActiveChild) c->ActiveChild->HasFocus = focused ? 0 : 1;
  platform::ComboBox& box = *c->InputComboBox;
  if (focused) {
    if (box.CanFocus()) box.SetFocus();
    return;
  }
  // The main window's own focus leaves the input box, so that nothing gives
  // the keys back to it behind the drawing's back.
  if (platform::Form* form = box.ParentForm(); form && form->ActiveControl() == &box)
    form->SetActiveControl(nullptr);
  c->InputBoxFocused = false;
  if (window && window->PaintBox1->CanFocus()) window->PaintBox1->SetFocus();
}

std::string FormatGeneral12(double value) {
  std::string s = platform::FormatGeneral(value, 12, true);
  // The exponent without "+" and leading zeros: "1E15", "1E-7".
  const std::size_t e = s.find('E');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    std::string sign;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
      if (exp[0] == '-') sign = "-";
      exp.erase(0, 1);
    }
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    s = mant + "E" + sign + exp;
  }
  return s;
}

void FillInputBoxList(int mode) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  platform::ComboBox& box = *c->InputComboBox;
  box.SetTag(mode);
  box.Items().Clear();
  if (mode == IL_QUICK_TEXT) {
    if (ConfigDlg)
      for (const std::string& t : ConfigDlg->QuickText) box.Items().Add(t);
  } else if (mode == IL_PROCESSES) {
    if (Seams().MachiningProcessNames)
      for (const std::string& name : Seams().MachiningProcessNames())
        if (!name.empty()) box.Items().Add(name);
  } else if (mode == IL_TOOLS) {
    if (Seams().MillingTools) {
      const std::vector<MillingToolSlot> tools = Seams().MillingTools();
      for (std::size_t i = 0; i < tools.size(); ++i) {
        const int k = tools[i].Kind;
        if (k == -1 || (k >= 0 && k <= 5) || (k >= 13 && k <= 15)) continue;
        box.Items().Add(IntToFixedText(static_cast<std::int32_t>(i + 1), 4) + ":" +
                        tools[i].DisplayName);
      }
    }
  }
}

void InputComboBoxKeyDown(std::uint16_t& key) {
  // Keys typed while a message is shown go nowhere.
  if (platform::MessageBoxShown()) {
    key = 0;
    return;
  }
  if (key == platform::VK_END || key == platform::VK_ESCAPE) {
    // The prompts say 終了はEnd: with nothing typed in the box, End ends the
    // step as it does in the drawing (after typed coordinates the box keeps
    // the focus), and Escape starts the command over as it does there.
    MainWindowControls* c = MainControls();
    if (c && c->ActiveChild && c->InputComboBox && c->InputComboBox->Text().empty())
      if (TDrawingWindow* window = DrawingWindowOf(*c->ActiveChild)) {
        window->Input().KeyDown(key, 0);
        key = 0;
      }
    return;
  }
  if (key != platform::VK_RETURN) return;
  MainWindowControls* c = MainControls();
  if (!c || !c->ActiveChild) return;
  TMDIChild& w = *c->ActiveChild;
  platform::ComboBox& box = *c->InputComboBox;
  TEasyCalc& calc = *c->EasyCalc;

  if (w.InputFlags & IF_NUMBER) {
    std::string text = BlanksToCommas(box.Text());
    bool halve = false;
    if (!text.empty() && (text[0] == 'd' || text[0] == 'D')) {
      text.erase(0, 1);
      halve = true;
    }
    double v = 0;
    bool evaluated = false;
    if (!ReadPart(calc, text, v, evaluated)) return;
    if (evaluated) {
      box.SetText(FormatGeneral12(v));
      return;
    }
    w.InputNumber = halve ? v / 2 : v;
    SendTypedValue(w);
    box.SetText("");
    return;
  }
  if (w.InputFlags & IF_POINT) {
    const std::string text = BlanksToCommas(box.Text());
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 >= text.size()) {
      RefuseTypedPoint();
      return;
    }
    double x = 0, y = 0;
    bool ex = false, ey = false;
    if (!ReadPart(calc, std::string_view(text).substr(0, comma), x, ex, false) ||
        !ReadPart(calc, std::string_view(text).substr(comma + 1), y, ey, false)) {
      RefuseTypedPoint();
      return;
    }
    if (ex || ey) {
      box.SetText(FormatGeneral12(x) + "," + FormatGeneral12(y));
      return;
    }
    const std::int32_t cmd = MainForm ? MainForm->CurrentCommand : 0;
    if (w.UserOriginOn && !(cmd >= 7000 && cmd <= 7999))
      w.InputPoint = {w.UserOrigin.x + x, w.UserOrigin.y + y};
    else
      w.InputPoint = {x, y};
    SendTypedValue(w);
    box.SetText("");
    return;
  }
  if (w.InputFlags & IF_TEXT) {
    w.InputText = box.Text();
    CommandStep(w, CE_VALUE);
    box.SetText("");
    return;
  }
  if (box.Text().empty()) return;
  if (w.InputFlags & IF_YES_NO) {
    // A question answered in the box: y or n as the keys in the drawing.
    const std::string answer = box.Text();
    if (answer == "y" || answer == "Y" || answer == "n" || answer == "N") {
      box.SetText("");
      CommandStep(w, answer == "y" || answer == "Y" ? CE_YES : CE_NO);
      return;
    }
    ShowErrorText(OwnLangText(0xF13630, "y（はい）か n（いいえ）を入力して下さい。入力した文字は入力欄に残っています。"));
    return;
  }
  // The step takes nothing typed: the text stays, and the message says so.
  ShowErrorText(OwnLangText(0xF13631, "ここでは入力欄の値は使えません。図面上で指示して下さい。入力した文字は入力欄に残っています。"));
}

void InputComboBoxKeyPress(char& key) {
  if (key == '\r' || key == 27 || platform::MessageBoxShown()) key = 0;
}

void InputComboBoxClick(platform::Component*) {
  MainWindowControls* c = MainControls();
  if (!c || !c->ActiveChild) return;
  platform::ComboBox& box = *c->InputComboBox;
  const int i = box.ItemIndex();
  if (i < 0 || i >= box.Items().Count()) return;
  const std::string chosen = box.Items()[i];
  TMDIChild& w = *c->ActiveChild;
  if (box.Tag() == IL_PROCESSES) {
    w.InputText = chosen;
    CommandStep(w, CE_VALUE);
  } else if (box.Tag() == IL_TOOLS) {
    double n = 0;
    if (!ParseDecimalText(chosen.substr(0, 4), n)) {
      platform::Beep();
      return;
    }
    w.InputNumber = static_cast<double>(static_cast<std::int32_t>(n));
    CommandStep(w, CE_VALUE);
  }
}

void RepeatButtonClick(platform::Component*) {
  MainWindowControls* c = MainControls();
  if (!c || !c->ActiveChild) return;
  if (c->Button("RepeatButton")->Caption().empty()) {
    platform::Beep();
    return;
  }
  c->ActiveChild->InputNumber = MainForm->RepeatValue;
  CommandStep(*c->ActiveChild, CE_VALUE);
}

void AutoPointButtonClick(platform::Component*) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  if (c->ActiveChild) Unhighlight(*c->ActiveChild);
  platform::ToolButton* ap = c->Button("AutoPointButton");
  if (ap->Down()) {
    ap->SetImageIndex(6);
    for (const char* name : kSnapButtons) {
      platform::ToolButton* b = c->Button(name);
      if (b->Tag()) b->SetDown(true);
    }
  } else {
    ap->SetImageIndex(7);
    for (const char* name : kSnapButtons) {
      platform::ToolButton* b = c->Button(name);
      b->SetTag(b->Down() ? 1 : 0);
      b->SetDown(false);
    }
  }
}

void AcAutoPointExecute(platform::Component* sender) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  platform::ToolButton* ap = c->Button("AutoPointButton");
  ap->SetDown(!ap->Down());
  AutoPointButtonClick(sender);
}

void GridSwitchButtonClick(platform::Component*) {
  MainWindowControls* c = MainControls();
  if (!c || !c->ActiveChild) return;
  TMDIChild& w = *c->ActiveChild;
  const bool down = c->Button("GridSwitchButton")->Down();
  MainScreenSwitches().GridShown = down;
  if (down)
    DrawGrid(w);
  else if (w.Hooks.RepaintPage)
    w.Hooks.RepaintPage(w, 0);
}

void ScaleButtonClick(platform::Component*) {
  MainWindowControls* c = MainControls();
  if (!c || !c->ActiveChild) return;
  TMDIChild& w = *c->ActiveChild;
  std::string answer;
  if (!TDelfunc::InputQueryNear(MainForm->TitleText, GetLangText(MainForm, 0x30250), answer)) return;
  double v = 0;
  if (!ParseDecimalText(answer, v) || v < 0.0001 || v > 10000) {
    platform::Beep();
    return;
  }
  if (!SetZoomAt(w, v)) return;
  w.ShowScale();
  if (w.Hooks.RepaintPage) w.Hooks.RepaintPage(w, 1);
}

void GridButtonClick(platform::Component*) {
  MainWindowControls* c = MainControls();
  if (!c || !c->ActiveChild) return;
  std::string answer;
  if (!TDelfunc::InputQueryNear(MainForm->TitleText, GetLangText(MainForm, 0x30200), answer)) return;
  double v = 0;
  if (!ParseDecimalText(answer, v) || v < 0.001 || v > 1000) {
    platform::Beep();
    return;
  }
  c->ActiveChild->Grid = v;
  SetGridCaption(v);
}

void OriginButtonClick(platform::Component*) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  platform::ToolButton* b = c->Button("OriginButton");
  if (!c->ActiveChild) {
    b->SetDown(false);
    platform::Beep();
    return;
  }
  TMDIChild& w = *c->ActiveChild;
  if (MainForm->CurrentCommand == -5) {
    b->SetDown(false);
    RestoreCommand();
    return;
  }
  if (w.UserOriginOn) {
    b->SetDown(false);
    DrawUserOrigin(w, false);
    w.UserOriginOn = 0;
    return;
  }
  b->SetDown(true);
  AcCommandExecute(c->Button("OriginDummyButton"));
}

bool TextSizeComboKeyPress(char& key) {
  const bool passes = (key >= '0' && key <= '9') || key == '.' || key == 8 || key == '\r' || key == 27;
  if (!passes) key = 0;
  return passes;
}

void TextSizeComboKeyDown(std::uint16_t& key) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  if (key == platform::VK_RETURN) {
    double v = 0;
    if (!ParseDecimalText(c->TextSizeCombo->Text(), v))
      c->TextSizeCombo->SetText("3.2");
    else if (v < 0.1)
      c->TextSizeCombo->SetText("0.1");
    else if (v > 1000)
      c->TextSizeCombo->SetText("1000");
    FocusWindow(*c);
  } else if (key == platform::VK_ESCAPE) {
    FocusWindow(*c);
  }
}

void TextSizeComboExit(platform::Component*) {
  if (MainWindowControls* c = MainControls()) FocusWindow(*c);
}

}  // namespace qz
