#include "shell/window/desk_calculator.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "appstate/main_window_state.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "shell/window/form_panel.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

// The display's text as a number: an optional minus, digits with at most one
// point, and an optional exponent ("1E-5", as FormatNumber writes it).
bool ParseDisplay(std::string_view text, long double& value) {
  std::size_t i = 0, digits = 0;
  if (i < text.size() && text[i] == '-') ++i;
  bool dot = false;
  for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      if (dot) return false;
      dot = true;
    } else {
      ++digits;
    }
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != text.size()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

std::string DeskCalculator::FormatNumber(long double value) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15Lg", value);
  std::string s = buf;
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  // "1e+20" -> "1E20", "1.5e-05" -> "1.5E-5"
  std::string out = s.substr(0, e) + "E";
  std::size_t i = e + 1;
  if (s[i] == '-') out += '-';
  if (s[i] == '+' || s[i] == '-') ++i;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  return out + s.substr(i);
}

bool DeskCalculator::ReadOperand() {
  long double v = 0;
  if (!ParseDisplay(display_, v)) {
    if (error) error("'" + display_ + "' is not a valid floating point value");
    return false;
  }
  operand_ = v;
  return true;
}

// Applies the waiting operation to the display's number (as a percentage
// with `percent`); false after a division by zero, which only beeps.
bool DeskCalculator::ApplyPendingOp(bool percent) {
  const long double p = operand_;
  switch (pending_op_) {
    case 0: accumulator_ = p; break;
    case 1: accumulator_ = percent ? accumulator_ + accumulator_ * p * 0.01L : accumulator_ + p; break;
    case 2: accumulator_ = percent ? accumulator_ - accumulator_ * p * 0.01L : accumulator_ - p; break;
    case 3: accumulator_ = percent ? accumulator_ * p * 0.01L : accumulator_ * p; break;
    case 4:
      if (p == 0) {
        Beep();
        return false;
      }
      accumulator_ = percent ? accumulator_ / (p * 0.01L) : accumulator_ / p;
      break;
  }
  return true;
}

void DeskCalculator::CompleteLine(char last_key) {
  last_key_ = last_key;
  if (line_done) line_done(tape_);
  tape_.clear();
  accumulator_ = 0;
  pending_op_ = 0;
}

void DeskCalculator::OperationKey(int tag) {
  static constexpr char kSymbols[] = {'+', '-', '*', '/'};
  if (last_key_ == '+' || last_key_ == '-' || last_key_ == '*' || last_key_ == '/') {
    Beep();
    return;
  }
  if (!ReadOperand()) return;
  const bool ok = ApplyPendingOp(false);
  if (tag != kDiv || ok) display_ = FormatNumber(accumulator_);
  const char symbol = kSymbols[tag - kAdd];
  tape_ += FormatNumber(operand_) + symbol;
  pending_op_ = tag - kAdd + 1;
  last_key_ = symbol;
}

void DeskCalculator::Press(int tag) {
  if (tag >= 0 && tag <= 9) {
    if (display_ == "0") display_.clear();
    if (last_key_ != 0) {
      display_.clear();
      last_key_ = 0;
    }
    display_ += static_cast<char>('0' + tag);
    return;
  }
  switch (tag) {
    case kSign:
      // Only the leading sign: an exponent's minus ("1E-5") is part of the number.
      if (!display_.empty() && display_[0] == '-')
        display_.erase(0, 1);
      else
        display_.insert(0, "-");
      break;
    case kDot:
      if (last_key_ != 0)
        display_ = "0.";
      else if (display_.find('.') != std::string::npos)
        Beep();
      else
        display_ += '.';
      last_key_ = 0;
      break;
    case kAdd:
    case kSub:
    case kMul:
    case kDiv:
      OperationKey(tag);
      break;
    case kPercent:
      if (!ReadOperand()) return;
      ApplyPendingOp(true);
      display_ = FormatNumber(accumulator_);
      tape_ += FormatNumber(operand_) + "%" + FormatNumber(accumulator_);
      CompleteLine('%');
      break;
    case kClear:
      pending_op_ = 0;
      accumulator_ = 0;
      display_ = "0";
      tape_.clear();
      last_key_ = 0;
      break;
    case kEquals:
      if (last_key_ == 'E') {
        Beep();
        return;
      }
      if (!ReadOperand()) return;
      if (ApplyPendingOp(false)) {
        display_ = FormatNumber(accumulator_);
        tape_ += FormatNumber(operand_) + "=" + FormatNumber(accumulator_);
      } else {
        display_ = "E";
        tape_ += FormatNumber(operand_) + "=E";
      }
      CompleteLine('E');
      break;
    default:
      break;
  }
}

bool DeskCalculator::KeyDown(std::uint16_t key) {
  if (key >= '0' && key <= '9') return Press(key - '0'), true;
  if (key >= platform::VK_NUMPAD0 && key <= platform::VK_NUMPAD0 + 9) return Press(key - platform::VK_NUMPAD0), true;
  switch (key) {
    case platform::VK_BACK:
    case platform::VK_DELETE:
      if (last_key_ != 0) {
        display_ = "0";
        last_key_ = 'D';
      } else if (!display_.empty()) {
        display_.pop_back();
      }
      return true;
    case platform::VK_RETURN: Press(kEquals); return true;
    case platform::VK_INSERT:
      if (insert) insert();
      return true;
    case 106: case 186: Press(kMul); return true;
    case 107: case 187: Press(kAdd); return true;
    case 109: case 189: Press(kSub); return true;
    case 110: case 190: Press(kDot); return true;
    case 111: case 191: Press(kDiv); return true;
    case 'C': Press(kClear); return true;
    case 'P': display_ = "3.14159265358979"; return true;
    case 'R': {
      long double v = 0;
      if (!ParseDisplay(display_, v)) {
        if (error) error("'" + display_ + "' is not a valid floating point value");
      } else if (v > 0) {
        display_ = FormatNumber(std::sqrt(v));
      } else {
        Beep();
      }
      return true;
    }
    default:
      return false;
  }
}

namespace {

// The calculator's form: owns the arithmetic, shows the display and takes
// the keys typed after one of its buttons was clicked. The main window hosts
// it in its form panel.
class TCalcForm : public platform::Form {
 public:
  explicit TCalcForm(platform::Component* owner) : Form(owner) { SetTabStop(true); }
  DeskCalculator calc;
  platform::Label* led = nullptr;
  void ShowDisplay() { led->SetCaption(calc.Display()); }
};

struct KeySpec {
  const char* name;
  const char* caption;  // UTF-8
  int tag;              // -1: Insert
  int col, row;
};

constexpr KeySpec kKeys[] = {
    {"Num7Button", "7", 7, 0, 0},  {"Num8Button", "8", 8, 1, 0},      {"Num9Button", "9", 9, 2, 0},
    {"DivButton", "÷", 15, 3, 0},  {"CButton", "C", 17, 4, 0},        {"Num4Button", "4", 4, 0, 1},
    {"Num5Button", "5", 5, 1, 1},  {"Num6Button", "6", 6, 2, 1},      {"MulButton", "×", 14, 3, 1},
    {"PerButton", "%", 16, 4, 1},  {"Num1Button", "1", 1, 0, 2},      {"Num2Button", "2", 2, 1, 2},
    {"Num3Button", "3", 3, 2, 2},  {"SubButton", "－", 13, 3, 2},     {"InsertButton", "INS", -1, 4, 2},
    {"Num0Button", "0", 0, 0, 3},  {"Button17", "+/-", 10, 1, 3},     {"DotButton", ".", 11, 2, 3},
    {"AddButton", "＋", 12, 3, 3}, {"EqButton", "＝", 18, 4, 3},
};

}  // namespace

void InstallDeskCalculator(TMainForm& form) {
  auto* tab = dynamic_cast<platform::TabSheet*>(FindMainComponent(form, "InfoTab"));
  if (!tab) return;
  TMainForm* f = &form;
  // The form panel at the top of the information tab; the show handler
  // docks the calculator into it by its form name.
  auto* host = new TFormPanel(&form);
  host->SetName("FormPanel1");
  host->SetParent(tab);
  host->SetAlign(platform::Align::alTop);
  host->SetHeight(150);
  host->SetBevelOuter(platform::BevelCut::bvNone);

  auto* calc_form = new TCalcForm(&form);
  calc_form->SetName("CalcForm");
  calc_form->SetClientSize(5 * 38 + 8, 150);

  calc_form->led = new platform::Label(calc_form);
  calc_form->led->SetName("LED");
  calc_form->led->SetAutoSize(false);
  calc_form->led->SetParent(calc_form);
  calc_form->led->SetBounds(4, 4, 5 * 38 - 2, 26);
  platform::FontSpec font = calc_form->led->Font();
  font.Size = 14;
  calc_form->led->SetFont(font);

  auto* grid = new platform::Panel(calc_form);
  grid->SetName("GridPanel1");
  grid->SetParent(calc_form);
  grid->SetBounds(4, 34, 5 * 38, 4 * 28);
  grid->SetBevelOuter(platform::BevelCut::bvNone);
  for (const KeySpec& k : kKeys) {
    auto* b = new platform::Button(calc_form);
    b->SetName(k.name);
    b->SetCaption(platform::Jp(k.caption));
    b->SetTag(k.tag);
    b->SetParent(grid);
    b->SetBounds(k.col * 38, k.row * 28, 36, 26);
    const int tag = k.tag;
    b->OnClick = [calc_form, tag](platform::Component*) {
      // Keys typed next go to the calculator, not to the button last clicked.
      if (calc_form->CanFocus()) calc_form->SetFocus();
      if (tag < 0) {
        if (calc_form->calc.insert) calc_form->calc.insert();
      } else {
        calc_form->calc.Press(tag);
      }
      calc_form->ShowDisplay();
    };
  }

  DeskCalculator& calc = calc_form->calc;
  calc.beep = [] { platform::Beep(); };
  calc.error = [](const std::string& text) {
    platform::MessageBox(text, MainState().TitleText, platform::MB_OK | platform::MB_ICONSTOP);
  };
  calc.line_done = [f](const std::string& line) {
    if (auto* memo = dynamic_cast<platform::Memo*>(FindMainComponent(*f, "InfoEditor")))
      memo->Lines().Insert(0, line);
  };
  calc.insert = [f, calc_form] {
    auto* box = dynamic_cast<platform::ComboBox*>(FindMainComponent(*f, "InputComboBox"));
    if (!box) return;
    box->SetText(box->Text() + calc_form->calc.Display());
    if (box->CanFocus()) box->SetFocus();
    box->KeyDown(platform::VK_END, 0);
  };
  calc_form->OnKeyDown = [calc_form](platform::Component*, std::uint16_t& key, platform::ShiftState shift) {
    if (shift != 0) return;
    if (calc_form->calc.KeyDown(key)) {
      key = 0;
      calc_form->ShowDisplay();
    }
  };
  calc_form->ShowDisplay();
}

}  // namespace qz
