#include "platform/std_controls.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/actions.h"
#include "platform/clipboard.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/text_cp932.h"

namespace platform {

// ---------------------------------------------------------------- Label

void Label::SetAutoSize(bool v) {
  if (v == auto_size_) return;
  auto_size_ = v;
  if (v) FitToText();
  SyncPeer();
}

void Label::SetWordWrap(bool v) {
  if (v == word_wrap_) return;
  word_wrap_ = v;
  SyncPeer();
}

void Label::TextChanged() {
  if (auto_size_) FitToText();
}

void Label::SetBounds(int left, int top, int width, int height) {
  if (auto_size_ && !word_wrap_) {
    FittedSize(width, height);
  }
  Control::SetBounds(left, top, width, height);
}

void Label::FitToText() {
  if (word_wrap_) return;
  int w = 0, h = 0;
  FittedSize(w, h);
  Control::SetBounds(Left(), Top(), w, h);
}

void Label::FittedSize(int& width, int& height) const {
  // The layer's text estimate: 7 pixels per byte, 15 pixels per line; the
  // widgetset draws with the real font inside these bounds.
  std::size_t widest = 0, cur = 0;
  int lines = 1;
  for (char c : Text()) {
    if (c == '\n') {
      ++lines;
      widest = std::max(widest, cur);
      cur = 0;
    } else if (c != '\r') {
      ++cur;
    }
  }
  widest = std::max(widest, cur);
  width = static_cast<int>(widest) * 7;
  height = lines * 15;
}

// ---------------------------------------------------------------- Button

Button::Button(Component* owner) : Control(owner) { SetTabStop(true); }

Button::~Button() {
  if (action_) action_->RemoveClient(this);
}

void Button::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  SyncPeer();
}

void Button::SetCancel(bool v) {
  if (v == cancel_) return;
  cancel_ = v;
  SyncPeer();
}

void Button::SetAction(Action* a) {
  if (a == action_) return;
  if (action_) action_->RemoveClient(this);
  action_ = a;
  if (action_) action_->AddClient(this);
}

void Button::Click() {
  if (!Enabled()) return;
  if (modal_result_ != 0)
    if (Form* f = ParentForm()) f->SetModalResult(modal_result_);
  if (action_) {
    action_->Execute(this);
    return;
  }
  Control::Click();
}

// ---------------------------------------------------------------- CheckBox

void CheckBox::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  SyncPeer();
  Control::Click();
}

void CheckBox::Click() {
  if (Enabled()) SetChecked(!checked_);
}

// ---------------------------------------------------------------- RadioButton

void RadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  if (v && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* r = dynamic_cast<RadioButton*>(Parent()->Controls(i)); r && r != this && r->checked_) {
        r->checked_ = false;
        r->SyncPeer();
      }
  }
  SyncPeer();
  if (v) Control::Click();
}

void RadioButton::Click() {
  if (Enabled()) SetChecked(true);
}

// ---------------------------------------------------------------- Edit

Edit::Edit(Component* owner) : Control(owner) {
  SetTabStop(true);
  SetColor(clWindow);
}

void Edit::SetReadOnly(bool v) {
  if (v == read_only_) return;
  read_only_ = v;
  SyncPeer();
}

void Edit::SetMaxLength(int n) {
  if (n == max_length_) return;
  max_length_ = std::max(0, n);
  SyncPeer();
}

void Edit::SetEditMask(std::string mask) {
  if (mask == edit_mask_) return;
  edit_mask_ = std::move(mask);
  SyncPeer();
}

void Edit::SetSelStart(int pos) {
  sel_start_ = std::clamp(pos, 0, static_cast<int>(Text().size()));
  sel_length_ = 0;
  SyncPeer();
}

void Edit::SetSelLength(int len) {
  sel_length_ = std::clamp(len, 0, static_cast<int>(Text().size()) - sel_start_);
  SyncPeer();
}

std::string Edit::SelText() const {
  return Text().substr(static_cast<std::size_t>(sel_start_), static_cast<std::size_t>(sel_length_));
}

void Edit::SetSelText(const std::string& s) {
  std::string t = Text();
  std::string ins = s;
  if (max_length_ > 0) {
    int room = max_length_ - (static_cast<int>(t.size()) - sel_length_);
    if (room < static_cast<int>(ins.size())) {
      // Cut at a character boundary.
      std::size_t keep = 0;
      while (keep < ins.size()) {
        std::size_t step = IsLeadByte(static_cast<unsigned char>(ins[keep])) && keep + 1 < ins.size() ? 2 : 1;
        if (static_cast<int>(keep + step) > room) break;
        keep += step;
      }
      ins.resize(keep);
    }
  }
  t.replace(static_cast<std::size_t>(sel_start_), static_cast<std::size_t>(sel_length_), ins);
  int caret = sel_start_ + static_cast<int>(ins.size());
  modified_ = true;
  SetText(t);
  sel_start_ = std::min(caret, static_cast<int>(Text().size()));
  sel_length_ = 0;
  SyncPeer();
}

void Edit::SelectAll() {
  sel_start_ = 0;
  sel_length_ = static_cast<int>(Text().size());
  SyncPeer();
}

void Edit::Type(const std::string& s) {
  for (char c : s) KeyPress(c);
}

void Edit::CutToClipboard() {
  if (sel_length_ == 0) return;
  CopyToClipboard();
  if (!read_only_) SetSelText("");
}

void Edit::CopyToClipboard() const {
  if (sel_length_ > 0) Clipboard().SetText(SelText());
}

void Edit::PasteFromClipboard() {
  if (read_only_ || !Clipboard().HasText()) return;
  std::string text = Clipboard().Text();
  // One line only: the text up to the first line break.
  text = text.substr(0, text.find_first_of("\r\n"));
  if (edit_mask_.empty()) {
    SetSelText(text);
    return;
  }
  if (sel_length_ > 0) SetSelText("");
  for (char c : text) {
    char k = c;
    DoKeyPress(k);
  }
}

void Edit::TextChanged() {
  int n = static_cast<int>(Text().size());
  sel_start_ = std::min(sel_start_, n);
  sel_length_ = std::min(sel_length_, n - sel_start_);
  if (OnChange) OnChange(this);
}

bool Edit::MaskLiteralAt(int pos, char& literal) const {
  std::string_view mask = edit_mask_;
  mask = mask.substr(0, mask.find(';'));
  int i = 0;
  for (char m : mask) {
    if (m == '!' || m == '>' || m == '<') continue;
    if (i++ != pos) continue;
    if (std::string_view("09#LlAaCc").find(m) != std::string_view::npos) return false;
    literal = m;
    return true;
  }
  return false;
}

bool Edit::MaskAllows(int pos, char c) const {
  std::string_view mask = edit_mask_;
  if (mask.empty()) return true;
  mask = mask.substr(0, mask.find(';'));
  int i = 0;
  for (char m : mask) {
    if (m == '!' || m == '>' || m == '<') continue;
    if (i == pos) {
      unsigned char u = static_cast<unsigned char>(c);
      switch (m) {
        case '0': case '9': return std::isdigit(u) || (m == '9' && c == ' ');
        case '#': return std::isdigit(u) || c == '+' || c == '-' || c == ' ';
        case 'L': case 'l': return std::isalpha(u);
        case 'A': case 'a': return std::isalnum(u);
        case 'C': case 'c': return true;
        default: return c == m;
      }
    }
    ++i;
  }
  return false;
}

void Edit::DoKeyPress(char& key) {
  if (read_only_) return;
  if (key == '\b') {
    if (sel_length_ == 0 && sel_start_ > 0) {
      // Step back over one whole character.
      int p = 0, prev = 0;
      while (p < sel_start_) {
        prev = p;
        p += IsLeadByte(static_cast<unsigned char>(Text()[p])) ? 2 : 1;
      }
      sel_length_ = sel_start_ - prev;
      sel_start_ = prev;
    }
    SetSelText("");
    return;
  }
  if (static_cast<unsigned char>(key) < 0x20) return;
  if (pending_lead_) {
    std::string two{pending_lead_, key};
    pending_lead_ = 0;
    // Under a mask a double-byte character takes two positions that both
    // allow any character ('C' or 'c': only they take a control byte).
    auto any_at = [this](int pos) { return MaskAllows(pos, '\x01'); };
    if (!edit_mask_.empty() && !(any_at(sel_start_) && any_at(sel_start_ + 1))) return;
    SetSelText(two);
    return;
  }
  if (IsLeadByte(static_cast<unsigned char>(key))) {
    pending_lead_ = key;
    return;
  }
  // Literal characters of the mask are put in as the user types past them.
  std::string ins;
  int pos = sel_start_;
  char lit = 0;
  while (MaskLiteralAt(pos, lit) && lit != key) {
    ins += lit;
    ++pos;
  }
  if (!MaskAllows(pos, key)) return;
  SetSelText(ins + key);
}

void Edit::DoKeyDown(std::uint16_t& key, ShiftState shift) {
  int n = static_cast<int>(Text().size());
  if ((shift & ssCtrl) && !(shift & ssAlt)) {
    switch (key) {
      case 'X': CutToClipboard(); key = 0; return;
      case 'C': CopyToClipboard(); key = 0; return;
      case 'V': PasteFromClipboard(); key = 0; return;
      default: break;
    }
  }
  switch (key) {
    case VK_DELETE:
      if (read_only_) return;
      if (sel_length_ == 0 && sel_start_ < n)
        sel_length_ = IsLeadByte(static_cast<unsigned char>(Text()[sel_start_])) && sel_start_ + 1 < n ? 2 : 1;
      SetSelText("");
      key = 0;
      break;
    case VK_HOME:
      SetSelStart(0);
      key = 0;
      break;
    case VK_END:
      SetSelStart(n);
      key = 0;
      break;
    case VK_LEFT: {
      // One whole character back.
      int p = 0, prev = 0;
      while (p < sel_start_) {
        prev = p;
        p += IsLeadByte(static_cast<unsigned char>(Text()[p])) && p + 1 < n ? 2 : 1;
      }
      SetSelStart(prev);
      key = 0;
      break;
    }
    case VK_RIGHT: {
      int p = sel_start_ + sel_length_;
      if (p < n) p += IsLeadByte(static_cast<unsigned char>(Text()[p])) && p + 1 < n ? 2 : 1;
      SetSelStart(p);
      key = 0;
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------- SpinEdit

SpinEdit::SpinEdit(Component* owner) : Edit(owner) { SetText("0"); }

int SpinEdit::Clamp(int v) const {
  if (min_ == 0 && max_ == 0) return v;
  return std::clamp(v, min_, std::max(min_, max_));
}

int SpinEdit::Value() const {
  const std::string& t = Text();
  int v = 0;
  const char* b = t.data();
  while (b < t.data() + t.size() && *b == ' ') ++b;
  auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
  if (ec != std::errc() || p == b) return min_;
  return Clamp(v);
}

void SpinEdit::SetValue(int v) { SetText(std::to_string(Clamp(v))); }

void SpinEdit::SetMinValue(int v) {
  min_ = v;
  SyncPeer();
}

void SpinEdit::SetMaxValue(int v) {
  max_ = v;
  SyncPeer();
}

void SpinEdit::DoKeyDown(std::uint16_t& key, ShiftState shift) {
  if (key == VK_UP && !ReadOnly()) {
    StepUp();
    key = 0;
  } else if (key == VK_DOWN && !ReadOnly()) {
    StepDown();
    key = 0;
  } else {
    Edit::DoKeyDown(key, shift);
  }
}

// ---------------------------------------------------------------- Memo

Memo::Memo(Component* owner) : Control(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  lines_.OnChange = [this] {
    SyncPeer();
    if (OnChange) OnChange(this);
  };
}

std::string Memo::AllText() const {
  std::string t = lines_.Text();
  if (t.size() >= 2) t.resize(t.size() - 2);
  return t;
}

void Memo::SetAllText(const std::string& s) { lines_.SetText(s); }

void Memo::SetReadOnly(bool v) {
  if (v == read_only_) return;
  read_only_ = v;
  SyncPeer();
}

void Memo::SetWordWrap(bool v) {
  if (v == word_wrap_) return;
  word_wrap_ = v;
  SyncPeer();
}

void Memo::SetScrollBars(ScrollStyle s) {
  if (s == scroll_bars_) return;
  scroll_bars_ = s;
  SyncPeer();
}

void Memo::Type(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') KeyDown(VK_RETURN, 0);
    else KeyPress(c);
  }
}

void Memo::DoKeyDown(std::uint16_t& key, ShiftState /*shift*/) {
  if (key != VK_RETURN) return;
  if (!read_only_) lines_.Add("");
  key = 0;
}

void Memo::DoKeyPress(char& key) {
  if (read_only_) return;
  if (key == '\r') return;  // Enter was taken by DoKeyDown
  if (lines_.Count() == 0) lines_.Add("");
  std::string last = lines_[lines_.Count() - 1];
  if (key == '\b') {
    if (last.empty()) {
      if (lines_.Count() > 1) lines_.Delete(lines_.Count() - 1);
      return;
    }
    last.pop_back();
  } else if (static_cast<unsigned char>(key) >= 0x20) {
    last += key;
  } else {
    return;
  }
  lines_.Set(lines_.Count() - 1, last);
}

void AddOkCancelButtons(Control& parent, int x, int y) {
  auto* ok = new Button(&parent);
  ok->SetName("OKButton");
  ok->SetCaption("OK");
  ok->SetParent(&parent);
  ok->SetBounds(x, y, 80, 26);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = new Button(&parent);
  cancel->SetName("CancelButton");
  cancel->SetCaption(Jp("キャンセル"));
  cancel->SetParent(&parent);
  cancel->SetBounds(x + 90, y, 80, 26);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
}

}  // namespace platform
