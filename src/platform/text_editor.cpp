#include "platform/text_editor.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/clipboard.h"
#include "platform/keys.h"
#include "platform/text_cp932.h"

namespace platform {

namespace {
// Normalises line breaks to CR LF.
std::string ToCrLf(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

bool IsWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

TextEditor::TextEditor(Component* owner) : Control(owner) {
  SetTabStop(true);
  SetColor(clWindow);
}

TextEditor::~TextEditor() = default;

void TextEditor::TextChangedEvent() {
  SyncPeer();
  if (OnChange) OnChange(this);
  if (OnStatusChange) OnStatusChange(this);
}

void TextEditor::SetAllText(const std::string& text) {
  text_ = ToCrLf(text);
  sel_start_ = sel_end_ = 0;
  top_line_ = 1;
  undo_.clear();
  redo_.clear();
  modified_ = false;
  TextChangedEvent();
}

int TextEditor::LineCount() const {
  if (text_.empty()) return 0;
  int n = 1;
  for (std::size_t p = text_.find("\r\n"); p != std::string::npos; p = text_.find("\r\n", p + 2)) ++n;
  return n;
}

int TextEditor::LineStart(int line) const {
  std::size_t p = 0;
  for (int i = 0; i < line; ++i) {
    p = text_.find("\r\n", p);
    if (p == std::string::npos) return static_cast<int>(text_.size());
    p += 2;
  }
  return static_cast<int>(p);
}

int TextEditor::LineOfPos(int pos) const {
  int line = 0;
  for (std::size_t p = text_.find("\r\n"); p != std::string::npos && static_cast<int>(p) < pos;
       p = text_.find("\r\n", p + 2))
    ++line;
  return line;
}

std::string TextEditor::Line(int i) const {
  if (i < 0 || i >= LineCount()) return "";
  std::size_t s = static_cast<std::size_t>(LineStart(i));
  std::size_t e = text_.find("\r\n", s);
  return text_.substr(s, e == std::string::npos ? std::string::npos : e - s);
}

std::vector<std::string> TextEditor::Lines() const {
  std::vector<std::string> out;
  if (text_.empty()) return out;
  std::size_t s = 0;
  for (;;) {
    std::size_t e = text_.find("\r\n", s);
    if (e == std::string::npos) {
      out.push_back(text_.substr(s));
      break;
    }
    out.push_back(text_.substr(s, e - s));
    s = e + 2;
  }
  return out;
}

void TextEditor::AddLine(const std::string& line) {
  int end = static_cast<int>(text_.size());
  Replace(end, 0, (text_.empty() ? "" : "\r\n") + ToCrLf(line), true);
}

void TextEditor::ClearAll() {
  text_.clear();
  sel_start_ = sel_end_ = 0;
  top_line_ = 1;
  undo_.clear();
  redo_.clear();
  modified_ = false;
  TextChangedEvent();
}

bool TextEditor::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // A trailing line break ends the last line; it does not start a new one.
  if (data.size() >= 2 && data.compare(data.size() - 2, 2, "\r\n") == 0) data.resize(data.size() - 2);
  else if (!data.empty() && (data.back() == '\n' || data.back() == '\r')) data.pop_back();
  SetAllText(data);
  return true;
}

bool TextEditor::SaveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  if (!text_.empty()) out.write("\r\n", 2);
  return static_cast<bool>(out);
}

int TextEditor::Clamp(int pos) const { return std::clamp(pos, 0, static_cast<int>(text_.size())); }

void TextEditor::SetSelStart(int pos) {
  sel_start_ = sel_end_ = Clamp(pos);
  SyncPeer();
}

void TextEditor::SetSelEnd(int pos) {
  sel_end_ = std::max(sel_start_, Clamp(pos));
  SyncPeer();
}

void TextEditor::SetSelection(int start, int end) {
  start = Clamp(start);
  end = Clamp(end);
  sel_start_ = std::min(start, end);
  sel_end_ = std::max(start, end);
  SyncPeer();
}

std::string TextEditor::SelText() const {
  return text_.substr(static_cast<std::size_t>(sel_start_), static_cast<std::size_t>(sel_end_ - sel_start_));
}

void TextEditor::SetSelText(const std::string& s) {
  if (read_only_) return;
  Replace(sel_start_, sel_end_ - sel_start_, ToCrLf(s), true);
}

void TextEditor::SelectAll() { SetSelection(0, static_cast<int>(text_.size())); }

int TextEditor::CaretY() const { return LineOfPos(sel_start_) + 1; }

int TextEditor::CaretX() const { return sel_start_ - LineStart(CaretY() - 1) + 1; }

void TextEditor::SetTopLine(int line) {
  line = std::clamp(line, 1, std::max(1, LineCount()));
  if (line == top_line_) return;
  top_line_ = line;
  SyncPeer();
}

int TextEditor::LinesInWindow() const { return std::max(1, Height() / 15); }

void TextEditor::EnsureCursorPosVisible() {
  int y = CaretY();
  if (y < top_line_) SetTopLine(y);
  else if (y >= top_line_ + LinesInWindow()) SetTopLine(y - LinesInWindow() + 1);
}

void TextEditor::SetReadOnly(bool v) {
  if (v == read_only_) return;
  read_only_ = v;
  SyncPeer();
}

void TextEditor::SetModified(bool v) {
  if (v == modified_) return;
  modified_ = v;
  SyncPeer();
  if (OnStatusChange) OnStatusChange(this);
}

void TextEditor::Replace(int pos, int len, const std::string& s, bool record) {
  pos = Clamp(pos);
  len = std::clamp(len, 0, static_cast<int>(text_.size()) - pos);
  if (len == 0 && s.empty()) return;
  Edit e{pos, text_.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(len)), s, sel_start_, sel_end_};
  text_.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(len), s);
  sel_start_ = sel_end_ = pos + static_cast<int>(s.size());
  if (record) {
    undo_.push_back(std::move(e));
    redo_.clear();
  }
  modified_ = true;
  TextChangedEvent();
}

void TextEditor::Undo() {
  if (undo_.empty() || read_only_) return;
  Edit e = std::move(undo_.back());
  undo_.pop_back();
  text_.replace(static_cast<std::size_t>(e.pos), e.inserted.size(), e.removed);
  sel_start_ = e.sel_start_before;
  sel_end_ = e.sel_end_before;
  redo_.push_back(std::move(e));
  modified_ = true;
  TextChangedEvent();
}

void TextEditor::Redo() {
  if (redo_.empty() || read_only_) return;
  Edit e = std::move(redo_.back());
  redo_.pop_back();
  text_.replace(static_cast<std::size_t>(e.pos), e.removed.size(), e.inserted);
  sel_start_ = sel_end_ = e.pos + static_cast<int>(e.inserted.size());
  undo_.push_back(std::move(e));
  modified_ = true;
  TextChangedEvent();
}

void TextEditor::ClearUndo() {
  undo_.clear();
  redo_.clear();
}

void TextEditor::CutToClipboard() {
  if (!SelAvail() || read_only_) return;
  Clipboard().SetText(SelText());
  SetSelText("");
}

void TextEditor::CopyToClipboard() const {
  if (SelAvail()) Clipboard().SetText(SelText());
}

void TextEditor::PasteFromClipboard() {
  if (read_only_ || !Clipboard().HasText()) return;
  SetSelText(Clipboard().Text());
}

void TextEditor::Type(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    if (s[i] == '\n' || s[i] == '\r') {
      std::uint16_t k = VK_RETURN;
      DoKeyDown(k, 0);
    } else {
      KeyPress(s[i]);
    }
  }
}

void TextEditor::DoKeyDown(std::uint16_t& key, ShiftState shift) {
  const bool ctrl = (shift & ssCtrl) != 0;
  switch (key) {
    case VK_RETURN:
      SetSelText("\r\n");
      key = 0;
      return;
    case VK_DELETE:
      if (!SelAvail() && sel_start_ < static_cast<int>(text_.size())) {
        int n = text_.compare(static_cast<std::size_t>(sel_start_), 2, "\r\n") == 0 ? 2
                : IsLeadByte(static_cast<unsigned char>(text_[sel_start_])) ? 2 : 1;
        sel_end_ = Clamp(sel_start_ + n);
      }
      SetSelText("");
      key = 0;
      return;
    case VK_LEFT: SetSelStart(sel_start_ - 1); key = 0; return;
    case VK_RIGHT: SetSelStart(sel_end_ + 1); key = 0; return;
    case VK_HOME: SetSelStart(ctrl ? 0 : LineStart(CaretY() - 1)); key = 0; return;
    case VK_END: {
      int y = CaretY() - 1;
      SetSelStart(ctrl ? static_cast<int>(text_.size()) : LineStart(y) + static_cast<int>(Line(y).size()));
      key = 0;
      return;
    }
    default:
      break;
  }
}

void TextEditor::DoKeyPress(char& key) {
  if (read_only_) return;
  if (key == '\b') {
    if (!SelAvail() && sel_start_ > 0) {
      int p = 0, prev = 0;
      while (p < sel_start_) {
        prev = p;
        p += text_.compare(static_cast<std::size_t>(p), 2, "\r\n") == 0 ? 2
             : IsLeadByte(static_cast<unsigned char>(text_[p])) ? 2 : 1;
      }
      sel_start_ = prev;
    }
    SetSelText("");
    return;
  }
  if (key == '\t' || static_cast<unsigned char>(key) >= 0x20) SetSelText(std::string(1, key));
}

bool TextEditor::Find(const std::string& search, unsigned options, int from, int& found) const {
  if (search.empty()) return false;
  const bool match_case = options & ssoMatchCase;
  const bool whole = options & ssoWholeWord;
  const bool back = options & ssoBackwards;
  const int n = static_cast<int>(text_.size()), m = static_cast<int>(search.size());
  auto matches_at = [&](int p) {
    if (p < 0 || p + m > n) return false;
    for (int i = 0; i < m; ++i) {
      char a = text_[p + i], b = search[i];
      if (match_case ? a != b : Lower(a) != Lower(b)) return false;
    }
    if (whole) {
      if (p > 0 && IsWordByte(static_cast<unsigned char>(text_[p - 1]))) return false;
      if (p + m < n && IsWordByte(static_cast<unsigned char>(text_[p + m]))) return false;
    }
    return true;
  };
  // Positions that start a character (never the trail byte of a double-byte one).
  std::vector<char> starts(static_cast<std::size_t>(n) + 1, 0);
  for (int p = 0; p < n;) {
    starts[p] = 1;
    p += IsLeadByte(static_cast<unsigned char>(text_[p])) && p + 1 < n ? 2 : 1;
  }
  if (back) {
    for (int p = std::min(from, n) - m; p >= 0; --p)
      if (starts[p] && matches_at(p)) {
        found = p;
        return true;
      }
  } else {
    for (int p = std::max(0, from); p + m <= n; ++p)
      if (starts[p] && matches_at(p)) {
        found = p;
        return true;
      }
  }
  return false;
}

int TextEditor::SearchReplace(const std::string& search, const std::string& replace, unsigned options) {
  if (search.empty()) return 0;
  const bool back = options & ssoBackwards;
  const bool do_replace = options & (ssoReplace | ssoReplaceAll);
  int from = (options & ssoEntireScope) ? (back ? static_cast<int>(text_.size()) : 0) : (back ? sel_start_ : sel_end_);
  int count = 0;
  for (;;) {
    int p = 0;
    if (!Find(search, options, from, p)) break;
    ++count;
    if (do_replace && !read_only_) {
      Replace(p, static_cast<int>(search.size()), replace, true);
      sel_start_ = p;
      sel_end_ = p + static_cast<int>(replace.size());
      from = back ? p : sel_end_;
    } else {
      SetSelection(p, p + static_cast<int>(search.size()));
      from = back ? p : sel_end_;
    }
    if (!(options & ssoReplaceAll)) break;
  }
  if (count) {
    EnsureCursorPosVisible();
    SyncPeer();
  }
  return count;
}

void TextEditor::SetHighlighter(Highlighter* h) {
  highlighter_ = h;
  SyncPeer();
}

std::vector<HighlightToken> TextEditor::LineTokens(int i) const {
  if (!highlighter_ || i < 0 || i >= LineCount()) return {};
  int range = 0;
  std::vector<std::string> lines = Lines();
  for (int k = 0; k < i; ++k) highlighter_->ScanLine(lines[static_cast<std::size_t>(k)], range);
  return highlighter_->ScanLine(lines[static_cast<std::size_t>(i)], range);
}

void TextEditor::SetGutterVisible(bool v) {
  gutter_visible_ = v;
  SyncPeer();
}

void TextEditor::SetShowLineNumbers(bool v) {
  show_line_numbers_ = v;
  SyncPeer();
}

void TextEditor::SetGutterDigitCount(int n) {
  gutter_digits_ = std::clamp(n, 1, 12);
  SyncPeer();
}

std::string TextEditor::GutterText(int i) const {
  std::string s = std::to_string(i + 1);
  if (static_cast<int>(s.size()) < gutter_digits_) s.insert(0, static_cast<std::size_t>(gutter_digits_) - s.size(), ' ');
  return s;
}

void TextEditor::SetTabWidth(int n) {
  tab_width_ = std::clamp(n, 1, 64);
  SyncPeer();
}

void TextEditor::SetActiveLineColor(std::uint32_t c) {
  active_line_color_ = c;
  SyncPeer();
}

void TextEditor::SetRightEdge(int col) {
  right_edge_ = col;
  SyncPeer();
}

}  // namespace platform
