#pragma once
// The standard controls: label, button, check box, radio button, edit
// (with read-only and an edit mask), spin edit and memo.
#include <cstdint>
#include <string>

#include "platform/control.h"
#include "platform/string_list.h"

namespace platform {

class Action;

// A static text; AutoSize fits it to its caption.
class Label : public Control {
 public:
  explicit Label(Component* owner) : Control(owner) {}
  const char* ClassName() const override { return "TLabel"; }
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool v);
  /// With AutoSize the size stays fitted to the caption.
  void SetBounds(int left, int top, int width, int height) override;
  Control* FocusControl() const { return focus_control_; }
  void SetFocusControl(Control* c) { focus_control_ = c; }
 protected:
  void TextChanged() override;
 private:
  void FitToText();
  void FittedSize(int& width, int& height) const;
  bool auto_size_ = true;
  bool word_wrap_ = false;
  Control* focus_control_ = nullptr;
};

// A push button. Clicking sets the form's modal result when it has one;
// Default buttons take Enter and Cancel buttons Esc on their form.
class Button : public Control {
 public:
  explicit Button(Component* owner);
  ~Button() override;
  const char* ClassName() const override { return "TButton"; }
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int r) { modal_result_ = r; }
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v);
  Action* GetAction() const { return action_; }
  void SetAction(Action* a);
  void Click() override;
 private:
  int modal_result_ = 0;
  bool default_ = false, cancel_ = false;
  Action* action_ = nullptr;
};

// The OK and Cancel buttons of a dialog, "OKButton" and "CancelButton",
// 80 x 26 at (x, y) and (x + 90, y) on `parent`: OK the default button
// closing with mrOk, Cancel ("キャンセル") the cancel button closing with
// mrCancel.
void AddOkCancelButtons(Control& parent, int x, int y);

// A check box; setting Checked fires OnClick, as a click does.
class CheckBox : public Control {
 public:
  explicit CheckBox(Component* owner) : Control(owner) { SetTabStop(true); }
  const char* ClassName() const override { return "TCheckBox"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  /// Toggles Checked (which fires OnClick).
  void Click() override;
 private:
  bool checked_ = false;
};

// A radio button: checking it unchecks the radio buttons of the same parent.
class RadioButton : public Control {
 public:
  explicit RadioButton(Component* owner) : Control(owner) { SetTabStop(true); }
  const char* ClassName() const override { return "TRadioButton"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  void Click() override;
 private:
  bool checked_ = false;
};

// A one-line edit. Text changes fire OnChange. An EditMask of the class
// library's form ("!99/99/00;1;_") restricts typed characters: 0 and 9
// digits, L and ? letters, A and a letters or digits, C and c any character;
// other characters are literals.
class Edit : public Control {
 public:
  explicit Edit(Component* owner);
  const char* ClassName() const override { return "TEdit"; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v);
  /// Most bytes of text (0: no limit).
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int n);
  const std::string& EditMask() const { return edit_mask_; }
  void SetEditMask(std::string mask);
  /// Selection as byte offsets into Text().
  int SelStart() const { return sel_start_; }
  int SelLength() const { return sel_length_; }
  void SetSelStart(int pos);
  void SetSelLength(int len);
  std::string SelText() const;
  /// Replaces the selection with `s` (as typing or pasting does).
  void SetSelText(const std::string& s);
  void SelectAll();
  void ClearSelection() { SetSelText(""); }
  /// Types a whole text, byte by byte, through KeyPress.
  void Type(const std::string& s);
  /// The clipboard (also Ctrl+X, Ctrl+C, Ctrl+V). Pasting into a masked
  /// edit types the text, so the mask refuses what it does not allow.
  void CutToClipboard();
  void CopyToClipboard() const;
  void PasteFromClipboard();
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }
 protected:
  void TextChanged() override;
  void DoKeyPress(char& key) override;
  void DoKeyDown(std::uint16_t& key, ShiftState shift) override;
  /// Whether `c` may stand at byte `pos` under the mask.
  bool MaskAllows(int pos, char c) const;
  /// Whether the mask has a literal at byte `pos` (and which).
  bool MaskLiteralAt(int pos, char& literal) const;
 private:
  friend class StringGrid;  // its in-place editor takes the keys the grid gets
  bool read_only_ = false;
  int max_length_ = 0;
  std::string edit_mask_;
  int sel_start_ = 0, sel_length_ = 0;
  bool modified_ = false;
  char pending_lead_ = 0;
};

// An edit for whole numbers with up and down buttons; Value stays within
// MinValue..MaxValue (both 0: no limits).
class SpinEdit : public Edit {
 public:
  explicit SpinEdit(Component* owner);
  const char* ClassName() const override { return "TSpinEdit"; }
  int Value() const;
  void SetValue(int v);
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  /// The up and down buttons.
  void StepUp() { SetValue(Value() + increment_); }
  void StepDown() { SetValue(Value() - increment_); }
 protected:
  void DoKeyDown(std::uint16_t& key, ShiftState shift) override;
 private:
  int Clamp(int v) const;
  int min_ = 0, max_ = 0, increment_ = 1;
};

enum class ScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit whose lines are a StringList; changes fire OnChange.
class Memo : public Control {
 public:
  explicit Memo(Component* owner);
  const char* ClassName() const override { return "TMemo"; }
  StringList& Lines() { return lines_; }
  const StringList& Lines() const { return lines_; }
  /// All lines joined with CR LF (no line break after the last).
  std::string AllText() const;
  void SetAllText(const std::string& s);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool v);
  ScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(ScrollStyle s);
  /// Types text at the end (as the user typing does, CR LF starts a line).
  void Type(const std::string& s);
 protected:
  void DoKeyPress(char& key) override;
  /// Enter starts a new line (the memo takes it, not the default button).
  void DoKeyDown(std::uint16_t& key, ShiftState shift) override;
 private:
  StringList lines_;
  bool read_only_ = false, word_wrap_ = true;
  ScrollStyle scroll_bars_ = ScrollStyle::ssNone;
};

}  // namespace platform
