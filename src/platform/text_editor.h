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
  /// Appends a line (an edit: undoable, sets Modified).
  void AddLine(const std::string& line);
  /// Empties everything: text, undo, redo, Modified.
  void ClearAll();
  bool LoadFromFile(const std::string& path);
  bool SaveToFile(const std::string& path) const;

  // --- caret and selection (byte offsets into AllText) -------------------------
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
  /// 1-based caret line and byte column.
  int CaretY() const;
  int CaretX() const;
  int TopLine() const { return top_line_; }
  void SetTopLine(int line);
  /// Scrolls so the caret's line is visible.
  void EnsureCursorPosVisible();
  /// Scrolls by whole lines (negative: up).
  void ScrollLines(int delta) { SetTopLine(top_line_ + delta); }
  int LinesInWindow() const;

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

  /// Finds (and with ssoReplace / ssoReplaceAll replaces) from the caret:
  /// forward from the end of the selection, backward from its start. A found
  /// match is selected. Returns the number of matches found (replaced).
  int SearchReplace(const std::string& search, const std::string& replace, unsigned options);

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
  std::uint32_t ActiveLineColor() const { return active_line_color_; }
  void SetActiveLineColor(std::uint32_t c);
  int RightEdge() const { return right_edge_; }
  void SetRightEdge(int col);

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
  int LineStart(int line) const;
  int LineOfPos(int pos) const;
  bool Find(const std::string& search, unsigned options, int from, int& found) const;
  void TextChangedEvent();
  std::string text_;
  int sel_start_ = 0, sel_end_ = 0;
  int top_line_ = 1;
  bool read_only_ = false, modified_ = false;
  std::vector<Edit> undo_, redo_;
  Highlighter* highlighter_ = nullptr;
  bool gutter_visible_ = true, show_line_numbers_ = true;
  int gutter_digits_ = 2, tab_width_ = 8, right_edge_ = 80;
  std::uint32_t active_line_color_ = clNone;
};

}  // namespace platform
