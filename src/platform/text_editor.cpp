#include "platform/text_editor.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/clipboard.h"
#include "platform/keys.h"
#include "platform/safe_save.h"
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

// Bytes of the character at p: 2 for a lead byte with its trail byte on the
// same line, else 1.
int CharBytes(const std::string& s, int p) {
  const std::size_t i = static_cast<std::size_t>(p);
  return IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() && s[i + 1] != '\r' && s[i + 1] != '\n'
             ? 2
             : 1;
}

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
  ResetLineCaches();
  sel_start_ = sel_end_ = 0;
  top_line_ = 1;
  undo_.clear();
  redo_.clear();
  modified_ = false;
  TextChangedEvent();
}

const std::vector<int>& TextEditor::LineStarts() const {
  if (!line_starts_valid_) {
    line_starts_.clear();
    if (!text_.empty()) {
      line_starts_.push_back(0);
      for (std::size_t p = text_.find("\r\n"); p != std::string::npos; p = text_.find("\r\n", p + 2))
        line_starts_.push_back(static_cast<int>(p) + 2);
    }
    line_starts_valid_ = true;
  }
  return line_starts_;
}

int TextEditor::LineCount() const { return static_cast<int>(LineStarts().size()); }

int TextEditor::LineStart(int line) const {
  const std::vector<int>& starts = LineStarts();
  if (line <= 0) return 0;
  if (line >= static_cast<int>(starts.size())) return static_cast<int>(text_.size());
  return starts[static_cast<std::size_t>(line)];
}

int TextEditor::LineOfPos(int pos) const {
  // The number of line breaks that begin before pos.
  const std::vector<int>& starts = LineStarts();
  if (starts.size() < 2) return 0;
  return static_cast<int>(std::upper_bound(starts.begin() + 1, starts.end(), pos + 1) - (starts.begin() + 1));
}

std::string TextEditor::LineAt(const std::vector<int>& starts, int i) const {
  const std::size_t s = static_cast<std::size_t>(starts[static_cast<std::size_t>(i)]);
  const std::size_t e = static_cast<std::size_t>(i) + 1 < starts.size()
                            ? static_cast<std::size_t>(starts[static_cast<std::size_t>(i) + 1]) - 2
                            : text_.size();
  return text_.substr(s, e - s);
}

std::string TextEditor::Line(int i) const {
  const std::vector<int>& starts = LineStarts();
  if (i < 0 || i >= static_cast<int>(starts.size())) return "";
  return LineAt(starts, i);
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
  ResetLineCaches();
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
  // Temporary file, then rename: a failed write leaves the old file whole.
  return WriteFileAtomically(path, text_.empty() ? text_ : text_ + "\r\n");
}

int TextEditor::Clamp(int pos) const { return std::clamp(pos, 0, static_cast<int>(text_.size())); }

void TextEditor::SetSelStart(int pos) {
  sel_start_ = sel_end_ = Clamp(pos);
  caret_at_start_ = false;
  SyncPeer();
}

void TextEditor::SetSelEnd(int pos) {
  sel_end_ = std::max(sel_start_, Clamp(pos));
  caret_at_start_ = false;
  SyncPeer();
}

void TextEditor::SetSelection(int start, int end) {
  start = Clamp(start);
  end = Clamp(end);
  sel_start_ = std::min(start, end);
  sel_end_ = std::max(start, end);
  caret_at_start_ = false;
  SyncPeer();
}

void TextEditor::SetSelAnchored(int anchor, int caret) {
  anchor = Clamp(anchor);
  caret = Clamp(caret);
  sel_start_ = std::min(anchor, caret);
  sel_end_ = std::max(anchor, caret);
  caret_at_start_ = caret < anchor;
  SyncPeer();
}

int TextEditor::CharStart(int pos) const {
  pos = Clamp(pos);
  const int n = static_cast<int>(text_.size());
  if (pos == 0) return 0;
  if (text_[pos - 1] == '\r' && pos < n && text_[pos] == '\n') return pos - 1;
  // Lead bytes can only be told from trail bytes by reading forward from
  // the start of the line.
  std::size_t ls = pos >= 2 ? text_.rfind("\r\n", static_cast<std::size_t>(pos - 2)) : std::string::npos;
  int p = ls == std::string::npos ? 0 : static_cast<int>(ls) + 2;
  while (p < pos) {
    int step = CharBytes(text_, p);
    if (p + step > pos) return p;
    p += step;
  }
  return pos;
}

int TextEditor::NextCharPos(int pos) const {
  pos = CharStart(pos);
  const int n = static_cast<int>(text_.size());
  if (pos >= n) return n;
  if (text_.compare(static_cast<std::size_t>(pos), 2, "\r\n") == 0) return pos + 2;
  return pos + CharBytes(text_, pos);
}

int TextEditor::PrevCharPos(int pos) const {
  pos = CharStart(pos);
  return pos <= 0 ? 0 : CharStart(pos - 1);
}

void TextEditor::MoveCaret(int pos, bool extend) {
  pos = CharStart(pos);
  if (extend) SetSelAnchored(caret_at_start_ ? sel_end_ : sel_start_, pos);
  else SetSelStart(pos);
}

namespace {
// The kind of character a double click groups: blanks, word bytes,
// double-byte characters, other bytes.
int CharClass(const std::string& line, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(line[i]);
  if (c == ' ' || c == '\t') return 0;
  if (IsLeadByte(c) && i + 1 < line.size()) return 2;
  if (std::isalnum(c) || c == '_' || c >= 0x80) return 1;
  return 3;
}
}  // namespace

void TextEditor::SelectWordAt(int pos) {
  pos = CharStart(pos);
  const int line = LineOfPos(pos);
  const int ls = LineStart(line);
  const std::string text = Line(line);
  if (text.empty()) {
    SetSelStart(ls);
    return;
  }
  // Character starts of the line.
  std::vector<int> starts;
  for (int p = 0; p < static_cast<int>(text.size());)
    starts.push_back(p), p += IsLeadByte(static_cast<unsigned char>(text[p])) && p + 1 < static_cast<int>(text.size()) ? 2 : 1;
  int col = pos - ls;
  std::size_t k = 0;
  while (k + 1 < starts.size() && starts[k + 1] <= col) ++k;
  if (col >= static_cast<int>(text.size())) k = starts.size() - 1;  // at the line end: the word before
  const int cls = CharClass(text, static_cast<std::size_t>(starts[k]));
  std::size_t a = k, b = k + 1;
  while (a > 0 && CharClass(text, static_cast<std::size_t>(starts[a - 1])) == cls) --a;
  while (b < starts.size() && CharClass(text, static_cast<std::size_t>(starts[b])) == cls) ++b;
  int end = b < starts.size() ? starts[b] : static_cast<int>(text.size());
  SetSelAnchored(ls + starts[a], ls + end);
}

std::string TextEditor::SelText() const {
  return text_.substr(static_cast<std::size_t>(sel_start_), static_cast<std::size_t>(sel_end_ - sel_start_));
}

void TextEditor::SetSelText(const std::string& s) {
  if (read_only_) return;
  Replace(sel_start_, sel_end_ - sel_start_, ToCrLf(s), true);
}

void TextEditor::SelectAll() { SetSelection(0, static_cast<int>(text_.size())); }

int TextEditor::CaretY() const { return LineOfPos(CaretPos()) + 1; }

int TextEditor::CaretX() const { return CaretPos() - LineStart(CaretY() - 1) + 1; }

int TextEditor::LineEnd(int line) const { return LineStart(line) + static_cast<int>(Line(line).size()); }

void TextEditor::SetTopLine(int line) {
  line = std::clamp(line, 1, std::max(1, LineCount()));
  if (line == top_line_) return;
  top_line_ = line;
  SyncPeer();
}

int TextEditor::LinesInWindow() const { return std::max(1, Height() / line_height_); }

void TextEditor::SetLeftChar(int col) {
  col = std::max(1, col);
  if (col == left_char_) return;
  left_char_ = col;
  SyncPeer();
}

void TextEditor::EnsureCursorPosVisible() {
  int y = CaretY();
  if (y < top_line_) SetTopLine(y);
  else if (y >= top_line_ + LinesInWindow()) SetTopLine(y - LinesInWindow() + 1);
  const int cols = (Width() - TextLeft()) / char_width_;
  if (cols <= 0) return;
  const int col = ColumnOfByte(Line(y - 1), CaretX() - 1) + 1;
  if (col < left_char_) SetLeftChar(col);
  else if (col >= left_char_ + cols) SetLeftChar(col - cols + 1);
}

void TextEditor::SetCharMetrics(int char_width, int line_height, int gutter_digit_width) {
  char_width = std::max(1, char_width);
  line_height = std::max(1, line_height);
  gutter_digit_width = std::max(1, gutter_digit_width);
  if (char_width == char_width_ && line_height == line_height_ && gutter_digit_width == gutter_digit_width_) return;
  char_width_ = char_width;
  line_height_ = line_height;
  gutter_digit_width_ = gutter_digit_width;
  SyncPeer();
}

int TextEditor::GutterWidth() const {
  if (!gutter_visible_) return 0;
  int digits = static_cast<int>(std::to_string(std::max(1, LineCount())).size());
  return (std::max(digits, gutter_digits_) + 1) * gutter_digit_width_ + 4;
}

int TextEditor::ColumnOfByte(const std::string& line, int byte) const {
  int col = 0;
  const int n = std::min(byte, static_cast<int>(line.size()));
  for (int i = 0; i < n; ++i) col = line[i] == '\t' ? (col / tab_width_ + 1) * tab_width_ : col + 1;
  return col;
}

int TextEditor::ByteOfColumn(const std::string& line, double col) const {
  int c = 0;
  const int n = static_cast<int>(line.size());
  for (int i = 0; i < n;) {
    int step = IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < n ? 2 : 1;
    int next = line[i] == '\t' ? (c / tab_width_ + 1) * tab_width_ : c + step;
    if (col < (c + next) / 2.0) return i;
    c = next;
    i += step;
  }
  return n;
}

int TextEditor::PosAtPoint(int x, int y) const {
  if (text_.empty()) return 0;
  int row = y < 0 ? -1 - (-1 - y) / line_height_ : y / line_height_;
  int line = std::clamp(top_line_ - 1 + row, 0, LineCount() - 1);
  double col = static_cast<double>(x - TextLeft()) / char_width_ + (left_char_ - 1);
  return LineStart(line) + ByteOfColumn(Line(line), std::max(0.0, col));
}

TPoint TextEditor::PointOfPos(int pos) const {
  pos = Clamp(pos);
  int line = LineOfPos(pos);
  int col = ColumnOfByte(Line(line), pos - LineStart(line));
  return {TextLeft() + (col - (left_char_ - 1)) * char_width_, (line - (top_line_ - 1)) * line_height_};
}

void TextEditor::MouseDown(MouseButton button, ShiftState shift, int x, int y) {
  Control::MouseDown(button, shift, x, y);
  if (button != MouseButton::mbLeft) return;
  if (CanFocus() && !Focused()) SetFocus();
  if (shift & ssDouble) {
    SelectWordAt(PosAtPoint(x, y));
    mouse_selecting_ = false;
    return;
  }
  MoveCaret(PosAtPoint(x, y), (shift & ssShift) != 0);
  mouse_selecting_ = true;
}

void TextEditor::MouseMove(ShiftState shift, int x, int y) {
  Control::MouseMove(shift, x, y);
  if (!mouse_selecting_ || !(shift & ssLeft)) return;
  MoveCaret(PosAtPoint(x, y), true);
  EnsureCursorPosVisible();
}

void TextEditor::MouseUp(MouseButton button, ShiftState shift, int x, int y) {
  if (button == MouseButton::mbLeft) mouse_selecting_ = false;
  Control::MouseUp(button, shift, x, y);
}

void TextEditor::SetWantTabs(bool v) {
  if (v == want_tabs_) return;
  want_tabs_ = v;
  SyncPeer();
}

void TextEditor::SetGutterFont(const FontSpec& f) {
  if (f == gutter_font_) return;
  gutter_font_ = f;
  SyncPeer();
}

void TextEditor::SetGutterColor(std::uint32_t c) {
  if (c == gutter_color_) return;
  gutter_color_ = c;
  SyncPeer();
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
  ReplaceText(pos, len, s);
  sel_start_ = sel_end_ = pos + static_cast<int>(s.size());
  caret_at_start_ = false;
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
  ReplaceText(e.pos, static_cast<int>(e.inserted.size()), e.removed);
  sel_start_ = e.sel_start_before;
  sel_end_ = e.sel_end_before;
  caret_at_start_ = false;
  redo_.push_back(std::move(e));
  modified_ = true;
  TextChangedEvent();
}

void TextEditor::Redo() {
  if (redo_.empty() || read_only_) return;
  Edit e = std::move(redo_.back());
  redo_.pop_back();
  ReplaceText(e.pos, static_cast<int>(e.removed.size()), e.inserted);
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
  const bool ext = (shift & ssShift) != 0;
  const int caret = CaretPos();
  // Up and down keep the display column; the caret lands on a character start.
  auto to_line = [&](int line) {
    line = std::clamp(line, 0, std::max(0, LineCount() - 1));
    int y = LineOfPos(caret);
    int col = ColumnOfByte(Line(y), caret - LineStart(y));
    MoveCaret(LineStart(line) + ByteOfColumn(Line(line), col), ext);
    EnsureCursorPosVisible();
  };
  switch (key) {
    case VK_RETURN:
      SetSelText("\r\n");
      key = 0;
      return;
    case VK_TAB:
      if (!want_tabs_ || ctrl || (shift & ssAlt)) return;
      if (!read_only_) SetSelText("\t");
      key = 0;
      return;
    case VK_DELETE:
      if (read_only_) return;
      if (!SelAvail() && sel_start_ < static_cast<int>(text_.size())) sel_end_ = NextCharPos(sel_start_);
      SetSelText("");
      key = 0;
      return;
    case VK_LEFT: MoveCaret(PrevCharPos(caret), ext); key = 0; return;
    case VK_RIGHT: MoveCaret(NextCharPos(caret), ext); key = 0; return;
    case VK_UP: to_line(LineOfPos(caret) - 1); key = 0; return;
    case VK_DOWN: to_line(LineOfPos(caret) + 1); key = 0; return;
    case VK_PRIOR:
      SetTopLine(top_line_ - LinesInWindow());
      to_line(LineOfPos(caret) - LinesInWindow());
      key = 0;
      return;
    case VK_NEXT:
      SetTopLine(top_line_ + LinesInWindow());
      to_line(LineOfPos(caret) + LinesInWindow());
      key = 0;
      return;
    case VK_HOME: MoveCaret(ctrl ? 0 : LineStart(LineOfPos(caret)), ext); key = 0; return;
    case VK_END:
      MoveCaret(ctrl ? static_cast<int>(text_.size()) : LineEnd(LineOfPos(caret)), ext);
      key = 0;
      return;
    default:
      break;
  }
}

void TextEditor::DoKeyPress(char& key) {
  if (read_only_) return;
  if (key == '\b') {
    if (!SelAvail() && sel_start_ > 0) sel_start_ = PrevCharPos(sel_start_);
    SetSelText("");
    return;
  }
  if ((key == '\t' && want_tabs_) || static_cast<unsigned char>(key) >= 0x20) SetSelText(std::string(1, key));
}

bool TextEditor::MatchesAt(const std::string& search, unsigned options, int p) const {
  const bool match_case = options & ssoMatchCase;
  const int n = static_cast<int>(text_.size()), m = static_cast<int>(search.size());
  if (m == 0 || p < 0 || p + m > n) return false;
  for (int i = 0; i < m; ++i) {
    char a = text_[p + i], b = search[i];
    if (match_case ? a != b : Lower(a) != Lower(b)) return false;
  }
  if (options & ssoWholeWord) {
    if (p > 0 && IsWordByte(static_cast<unsigned char>(text_[p - 1]))) return false;
    if (p + m < n && IsWordByte(static_cast<unsigned char>(text_[p + m]))) return false;
  }
  return true;
}

bool TextEditor::SelectionMatches(const std::string& search, unsigned options) const {
  return sel_end_ - sel_start_ == static_cast<int>(search.size()) && MatchesAt(search, options, sel_start_);
}

bool TextEditor::Find(const std::string& search, unsigned options, int from, int& found) const {
  if (search.empty()) return false;
  const bool back = options & ssoBackwards;
  const int n = static_cast<int>(text_.size()), m = static_cast<int>(search.size());
  auto matches_at = [&](int p) { return MatchesAt(search, options, p); };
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
  ResetLineCaches();
  SyncPeer();
}

void TextEditor::ResetLineCaches() {
  line_starts_valid_ = false;
  ranges_.clear();
  ranges_known_ = 0;
  ranges_trusted_ = ranges_trusted_end_ = kNothingTrusted;
}

void TextEditor::ReplaceText(int pos, int len, const std::string& s) {
  if (len == 0 && pos == static_cast<int>(text_.size()) && line_starts_valid_) {
    AppendText(s);
    return;
  }
  // The lines before the edited one keep their ranges; the line the edit
  // starts in may be joined to the one before (a break cut in half), so
  // that one is scanned again too.
  const std::vector<int> old_starts = LineStarts();
  const int first = std::max(0, LineOfPos(pos) - 1);
  text_.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(len), s);
  line_starts_valid_ = false;
  const std::vector<int>& starts = LineStarts();
  if (ranges_.empty()) return;
  const int old_count = static_cast<int>(old_starts.size());
  const int count = static_cast<int>(starts.size());
  const int shift = count - old_count;
  // The first old line that begins after the edit, its break untouched: it
  // and every line after it are the same text, moved by `shift` lines.
  int after = first + 1;
  while (after < old_count && old_starts[static_cast<std::size_t>(after)] < pos + len + 2) ++after;
  // The stored ranges that were right for those lines (the exact ones, or
  // those of an earlier edit's window still waiting for its rescan) move
  // with them, to be trusted once a rescan from the edit agrees with one.
  const bool waiting = ranges_trusted_ != kNothingTrusted;
  const int lo = std::max(after, waiting ? ranges_trusted_ : after);
  const int hi = std::min(waiting ? ranges_trusted_end_ : ranges_known_, static_cast<int>(ranges_.size()) - 1);
  const int known = std::min(ranges_known_, first);
  std::vector<int> moved(static_cast<std::size_t>(std::max(count, 1)), kRangeUnknown);
  moved[0] = 0;
  for (int k = 0; k <= known && k < count; ++k) moved[static_cast<std::size_t>(k)] = ranges_[static_cast<std::size_t>(k)];
  ranges_trusted_ = ranges_trusted_end_ = kNothingTrusted;
  if (lo <= hi && lo + shift > known && hi + shift < count) {
    for (int j = lo; j <= hi; ++j) moved[static_cast<std::size_t>(j + shift)] = ranges_[static_cast<std::size_t>(j)];
    ranges_trusted_ = lo + shift;
    ranges_trusted_end_ = hi + shift;
  }
  ranges_ = std::move(moved);
  ranges_known_ = known;
}

// Text added at the end (a script writing its output line by line): the
// line starts and the highlighter's ranges of the lines before grow by what
// was added, so writing n lines costs what they hold, not n times the text.
void TextEditor::AppendText(const std::string& s) {
  const std::size_t old_size = text_.size();
  const int old_count = static_cast<int>(line_starts_.size());
  text_ += s;
  if (text_.empty()) return;
  if (line_starts_.empty()) line_starts_.push_back(0);
  // A break may straddle the join (a "\r" at the end, a "\n" added).
  const std::size_t from = old_size > 0 ? old_size - 1 : 0;
  for (std::size_t p = text_.find("\r\n", from); p != std::string::npos; p = text_.find("\r\n", p + 2))
    line_starts_.push_back(static_cast<int>(p) + 2);
  if (ranges_.empty()) return;
  // The range at the start of a line depends on the lines before it only:
  // those of every old line stay right, the last one's text grew.
  const int count = static_cast<int>(line_starts_.size());
  ranges_known_ = std::min(ranges_known_, std::max(0, old_count - 1));
  ranges_.resize(static_cast<std::size_t>(std::max(count, 1)), kRangeUnknown);
  ranges_trusted_ = ranges_trusted_end_ = kNothingTrusted;
}

std::vector<HighlightToken> TextEditor::LineTokens(int i) const {
  const std::vector<int>& starts = LineStarts();
  const int count = static_cast<int>(starts.size());
  if (!highlighter_ || i < 0 || i >= count) return {};
  if (ranges_.empty()) {
    ranges_.assign(static_cast<std::size_t>(count), kRangeUnknown);
    ranges_[0] = 0;
    ranges_known_ = 0;
    ranges_trusted_ = ranges_trusted_end_ = kNothingTrusted;
  }
  // Scan on from the last line whose range is known until line i; where a
  // line of the trusted window gets the range stored for it, the rest of
  // the window is right as stored.
  while (ranges_known_ < i) {
    int range = ranges_[static_cast<std::size_t>(ranges_known_)];
    highlighter_->ScanLine(LineAt(starts, ranges_known_), range);
    const int next = ranges_known_ + 1;
    if (next >= ranges_trusted_ && next <= ranges_trusted_end_ && ranges_[static_cast<std::size_t>(next)] == range) {
      ranges_known_ = ranges_trusted_end_;
      ranges_trusted_ = ranges_trusted_end_ = kNothingTrusted;
      continue;
    }
    ranges_[static_cast<std::size_t>(next)] = range;
    ranges_known_ = next;
    // What is left of the window starts after the line scanned: the entry
    // stored now is of another text than the window's.
    if (ranges_known_ >= ranges_trusted_end_) ranges_trusted_ = ranges_trusted_end_ = kNothingTrusted;
    else if (ranges_known_ >= ranges_trusted_) ranges_trusted_ = ranges_known_ + 1;
  }
  int range = ranges_[static_cast<std::size_t>(i)];
  return highlighter_->ScanLine(LineAt(starts, i), range);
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
