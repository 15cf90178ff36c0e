#pragma once
// Text editor control: one text with CR LF line breaks, a selection by byte
// offset, undo and redo, the clipboard, search and replace, a modified flag,
// a gutter with line numbers and a highlighter hook that turns one line into
// coloured tokens.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/control.h"

namespace platform {

/// One coloured stretch of a line: bytes [Start, Start + Length).
struct HighlightToken {
  int Start = 0;
  int Length = 0;
  std::uint32_t Color = 0;
  unsigned Style = 0;  ///< fsBold | fsItalic | ...
};

/// The highlighter hook: scans one line starting in `range` (the state the
/// previous line ended in; 0 for the first line) and returns its tokens,
/// leaving in `range` the state at the end of the line.
class Highlighter {
 public:
  virtual ~Highlighter() = default;
  virtual std::vector<HighlightToken> ScanLine(const std::string& line, int& range) = 0;
};

enum : unsigned {
  ssoMatchCase = 1, ssoWholeWord = 2, ssoBackwards = 4, ssoEntireScope = 8, ssoSelectedOnly = 16,
  ssoReplace = 32, ssoReplaceAll = 64, ssoPrompt = 128,
};

class TextEditor : public Control {
 public:
  explicit TextEditor(Component* owner);
  ~TextEditor() override;
  const char* ClassName() const override { return "TSynEdit"; }

  // --- content ---------------------------------------------------------------
  /// The whole text, lines joined with CR LF (no break after the last line).
  const std::string& AllText() const { return text_; }
  /// Replaces the whole text as loading does: caret to the start, undo and
  /// redo emptied, Modified cleared.
  void SetAllText(const std::string& text);
  int LineCount() const;
  /// Line i (0-based) without its break; "" outside.
  std::string Line(int i) const;
  std::vector<std::string> Lines() const;
  /// The byte offset where line i starts (the text's length past the last).
  int LineStart(int line) const;
  /// Appends a line (an edit: undoable, sets Modified).
  void AddLine(const std::string& line);
  /// Empties everything: text, undo, redo, Modified.
  void ClearAll();
  bool LoadFromFile(const std::string& path);
  bool SaveToFile(const std::string& path) const;

  // --- caret and selection (byte offsets into AllText) -------------------------
  // The selection runs between an anchor and the caret; SelStart is always
  // the lower offset. Offsets are snapped to character starts by the calls
  // a user makes (mouse, arrows), never by the programmatic setters.
  int SelStart() const { return sel_start_; }
  int SelEnd() const { return sel_end_; }
  int SelLength() const { return sel_end_ - sel_start_; }
  void SetSelStart(int pos);  ///< also the caret; empties the selection
  void SetSelEnd(int pos);
  void SetSelection(int start, int end);
  std::string SelText() const;
  /// Replaces the selection (or inserts at the caret) — one undoable edit.
  void SetSelText(const std::string& s);
  void SelectAll();
  bool SelAvail() const { return sel_end_ > sel_start_; }
  /// The caret's byte offset: the moving end of the selection (SelStart
  /// unless the selection was last extended towards the end of the text).
  int CaretPos() const { return caret_at_start_ ? sel_start_ : sel_end_; }
  /// Moves the caret to `pos` as the user does: snapped to the start of the
  /// character it falls in (never between a lead and a trail byte, nor
  /// between CR and LF). `extend` keeps the anchor and selects from it to
  /// the caret (shift+click, shift+arrows); otherwise the selection empties.
  void MoveCaret(int pos, bool extend);
  /// Selects the word around `pos` within its line: a run of letters,
  /// digits and '_', of double-byte characters, of blanks, or of other
  /// characters (a double click).
  void SelectWordAt(int pos);
  /// The start of the character that byte `pos` belongs to.
  int CharStart(int pos) const;
  /// The offset of the character after (before) the one at `pos`; a line
  /// break counts as one character.
  int NextCharPos(int pos) const;
  int PrevCharPos(int pos) const;
  /// 1-based caret line and byte column (of CaretPos).
  int CaretY() const;
  int CaretX() const;
  int TopLine() const { return top_line_; }
  void SetTopLine(int line);
  /// Scrolls so the caret's line is visible.
  void EnsureCursorPosVisible();
  /// Scrolls by whole lines (negative: up).
  void ScrollLines(int delta) { SetTopLine(top_line_ + delta); }
  int LinesInWindow() const;
  /// The first shown display column, 1-based (horizontal scrolling).
  int LeftChar() const { return left_char_; }
  void SetLeftChar(int col);

  // --- layout: one column per byte (a double-byte character is two columns
  // wide in the fixed-pitch fonts the editors use), tabs to the next multiple
  // of TabWidth. Metrics come from the widgetset's font; headless they are
  // the layer's estimate of 7 x 15 pixels.
  int CharWidth() const { return char_width_; }
  int LineHeight() const { return line_height_; }
  /// Width of one gutter digit in the gutter's font.
  int GutterDigitWidth() const { return gutter_digit_width_; }
  void SetCharMetrics(int char_width, int line_height, int gutter_digit_width);
  /// Pixels taken by the gutter (0 when hidden).
  int GutterWidth() const;
  /// Client x of display column 0 of the text (gutter and margin before it).
  int TextLeft() const { return GutterWidth() + 2; }
  /// Display column of byte `byte` of `line` (tabs expanded).
  int ColumnOfByte(const std::string& line, int byte) const;
  /// The character boundary of `line` nearest to display column `col`
  /// (a fraction picks the nearer side of the character it falls in).
  int ByteOfColumn(const std::string& line, double col) const;
  /// The caret offset nearest to client point (x, y).
  int PosAtPoint(int x, int y) const;
  /// Client point of the top-left corner of the character at `pos`.
  TPoint PointOfPos(int pos) const;

  // --- editing -----------------------------------------------------------------
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v);
  bool Modified() const { return modified_; }
  void SetModified(bool v);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void Undo();
  void Redo();
  void ClearUndo();
  void CutToClipboard();
  void CopyToClipboard() const;
  void PasteFromClipboard();
  /// Types text at the caret (Enter gives CR LF).
  void Type(const std::string& s);
  /// Whether Tab types a tab character (otherwise the key is left to the
  /// form, which moves the focus).
  bool WantTabs() const { return want_tabs_; }
  void SetWantTabs(bool v);

  /// Finds (and with ssoReplace / ssoReplaceAll replaces) from the caret:
  /// forward from the end of the selection, backward from its start. A found
  /// match is selected. Returns the number of matches found (replaced).
  int SearchReplace(const std::string& search, const std::string& replace, unsigned options);
  /// Whether the selection is a match of `search` as SearchReplace finds one
  /// with these options (ssoMatchCase, ssoWholeWord): the same characters,
  /// the case ignored unless asked for. An empty selection matches nothing.
  bool SelectionMatches(const std::string& search, unsigned options) const;

  // --- look ------------------------------------------------------------------
  Highlighter* GetHighlighter() const { return highlighter_; }
  void SetHighlighter(Highlighter* h);
  /// Tokens of line i under the highlighter, the ranges carried from line 0.
  std::vector<HighlightToken> LineTokens(int i) const;
  bool GutterVisible() const { return gutter_visible_; }
  void SetGutterVisible(bool v);
  bool ShowLineNumbers() const { return show_line_numbers_; }
  void SetShowLineNumbers(bool v);
  int GutterDigitCount() const { return gutter_digits_; }
  void SetGutterDigitCount(int n);
  /// The gutter's text for line i (0-based): the 1-based number, at least
  /// GutterDigitCount wide.
  std::string GutterText(int i) const;
  int TabWidth() const { return tab_width_; }
  void SetTabWidth(int n);
  /// The gutter's font (its numbers) and its colour, where its gradient
  /// starts.
  const FontSpec& GutterFont() const { return gutter_font_; }
  void SetGutterFont(const FontSpec& f);
  std::uint32_t GutterColor() const { return gutter_color_; }
  void SetGutterColor(std::uint32_t c);
  std::uint32_t ActiveLineColor() const { return active_line_color_; }
  void SetActiveLineColor(std::uint32_t c);
  /// Column of the right-margin line (0: none).
  int RightEdge() const { return right_edge_; }
  void SetRightEdge(int col);

  // --- mouse, as a user or the widgetset gives it: the left button places
  // the caret (with Shift it extends the selection), moving with the button
  // held drags the selection, a double click selects a word.
  void MouseDown(MouseButton button, ShiftState shift, int x, int y) override;
  void MouseMove(ShiftState shift, int x, int y) override;
  void MouseUp(MouseButton button, ShiftState shift, int x, int y) override;

  /// Fires after every change of the text.
  NotifyEvent OnStatusChange;

 protected:
  void DoKeyDown(std::uint16_t& key, ShiftState shift) override;
  void DoKeyPress(char& key) override;

 private:
  struct Edit {
    int pos;
    std::string removed, inserted;
    int sel_start_before, sel_end_before;
  };
  void Replace(int pos, int len, const std::string& s, bool record);
  int Clamp(int pos) const;
  void SetSelAnchored(int anchor, int caret);
  int LineEnd(int line) const;
  int LineOfPos(int pos) const;
  bool Find(const std::string& search, unsigned options, int from, int& found) const;
  /// Whether `search` stands at byte `p` under the options' case and word rules.
  bool MatchesAt(const std::string& search, unsigned options, int p) const;
  void TextChangedEvent();
  /// text_.replace(pos, len, s) with the line index and the highlighter's
  /// line ranges kept: the ranges before the edited lines stay known, those
  /// after it are kept where their lines moved to and trusted again once a
  /// rescan from the edit reaches a line whose range agrees.
  void ReplaceText(int pos, int len, const std::string& s);
  /// ReplaceText's case of text added at the end, in time of what is added.
  void AppendText(const std::string& s);
  /// Forgets the line index and every line's range (a new text or highlighter).
  void ResetLineCaches();
  /// The start offset of every line, made again after a change.
  const std::vector<int>& LineStarts() const;
  std::string LineAt(const std::vector<int>& starts, int i) const;
  // Line i starts at line_starts_[i]; empty while it must be made again.
  mutable std::vector<int> line_starts_;
  mutable bool line_starts_valid_ = false;
  // ranges_[i]: the highlighter's range at the start of line i. Entries
  // 0..ranges_known_ are exact. After an edit, entries ranges_trusted_ ..
  // ranges_trusted_end_ are those of lines the edit only moved: one that a
  // rescan from the edit finds equal to what it computes makes the rest of
  // that window exact again (kNothingTrusted: no such window).
  static constexpr int kRangeUnknown = -0x7fffffff;
  static constexpr int kNothingTrusted = 0x7fffffff;
  mutable std::vector<int> ranges_;
  mutable int ranges_known_ = 0;
  mutable int ranges_trusted_ = kNothingTrusted;
  mutable int ranges_trusted_end_ = kNothingTrusted;
  std::string text_;
  int sel_start_ = 0, sel_end_ = 0;
  bool caret_at_start_ = false;
  bool mouse_selecting_ = false;
  int top_line_ = 1, left_char_ = 1;
  int char_width_ = 7, line_height_ = 15, gutter_digit_width_ = 7;
  bool want_tabs_ = true;
  FontSpec gutter_font_;
  std::uint32_t gutter_color_ = clCream;
  bool read_only_ = false, modified_ = false;
  std::vector<Edit> undo_, redo_;
  Highlighter* highlighter_ = nullptr;
  bool gutter_visible_ = true, show_line_numbers_ = true;
  int gutter_digits_ = 2, tab_width_ = 8, right_edge_ = 80;
  std::uint32_t active_line_color_ = clNone;
};

}  // namespace platform
