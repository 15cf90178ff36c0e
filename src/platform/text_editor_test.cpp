#include "platform/text_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/clipboard.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/text_cp932.h"
#include "support/scratch_folder.h"
#include "support/xorshift.h"

namespace platform {
namespace {

class TextEditorTest : public ::testing::Test {
 protected:
  Form form;
  TextEditor* ed = new TextEditor(&form);
};

TEST_F(TextEditorTest, EditsUndoAndRedoRestoreTextAndSelection) {
  ed->SetAllText("G00 X0\nG01 X10");
  EXPECT_FALSE(ed->Modified());
  EXPECT_EQ(ed->LineCount(), 2);
  ed->SetSelection(4, 6);
  ed->SetSelText("Y5");
  ed->SetSelStart(static_cast<int>(ed->AllText().size()));
  ed->Type("\nM30");
  EXPECT_EQ(ed->AllText(), "G00 Y5\r\nG01 X10\r\nM30");
  EXPECT_TRUE(ed->Modified());
  while (ed->CanUndo()) ed->Undo();
  EXPECT_EQ(ed->AllText(), "G00 X0\r\nG01 X10");
  EXPECT_EQ(ed->SelStart(), 4);
  EXPECT_EQ(ed->SelEnd(), 6);
  ed->Redo();
  EXPECT_EQ(ed->Line(0), "G00 Y5");
  ed->SetSelText("!");  // a new edit drops the redo list
  EXPECT_FALSE(ed->CanRedo());
}

TEST_F(TextEditorTest, ClearAllEmptiesTextHistoryAndModifiedFlag) {
  ed->Type("abc");
  ed->ClearAll();
  EXPECT_EQ(ed->AllText(), "");
  EXPECT_FALSE(ed->CanUndo());
  EXPECT_FALSE(ed->Modified());
}

TEST_F(TextEditorTest, SearchHonoursDirectionCaseAndWholeWords) {
  ed->SetAllText("x1 X1 ax1 x1");
  struct Case {
    const char* name;
    int caret;
    unsigned options;
    int found_at;  // -1: not found
  } cases[] = {
      {"forward from start", 0, 0, 0},
      {"forward skips before caret", 1, 0, 3},
      {"match case", 1, ssoMatchCase, 7},
      {"whole word skips ax1", 4, ssoWholeWord, 10},
      {"backward from end", 12, ssoBackwards, 10},
      {"backward whole word match case", 10, ssoBackwards | ssoWholeWord | ssoMatchCase, 0},
      {"nothing after the last", 11, 0, -1},
  };
  for (const Case& c : cases) {
    ed->SetSelStart(c.caret);
    int n = ed->SearchReplace("x1", "", c.options);
    if (c.found_at < 0) {
      EXPECT_EQ(n, 0) << c.name;
    } else {
      EXPECT_EQ(n, 1) << c.name;
      EXPECT_EQ(ed->SelStart(), c.found_at) << c.name;
      EXPECT_EQ(ed->SelLength(), 2) << c.name;
    }
  }
}

TEST_F(TextEditorTest, SearchNeverMatchesTheTrailByteOfADoubleByteCharacter) {
  // The second byte of "ソ" (0x83 0x5C) is a backslash.
  ed->SetAllText(Jp("ソ") + "\\");
  ed->SetSelStart(0);
  EXPECT_EQ(ed->SearchReplace("\\", "", 0), 1);
  EXPECT_EQ(ed->SelStart(), 2);
}

TEST_F(TextEditorTest, ReplaceAllReplacesEveryLaterMatchAsOneUndoStepEach) {
  ed->SetAllText("a-b-c-d");
  ed->SetSelStart(2);
  EXPECT_EQ(ed->SearchReplace("-", "+", ssoReplaceAll), 2);
  EXPECT_EQ(ed->AllText(), "a-b+c+d");
  ed->Undo();
  EXPECT_EQ(ed->AllText(), "a-b+c-d");
}

struct DepthHighlighter : Highlighter {
  // Marks "(*" ... "*)" comments that may span lines; range 1 = inside.
  std::vector<HighlightToken> ScanLine(const std::string& line, int& range) override {
    std::vector<HighlightToken> out;
    std::size_t p = 0;
    while (p < line.size()) {
      if (range == 1) {
        std::size_t e = line.find("*)", p);
        std::size_t end = e == std::string::npos ? line.size() : e + 2;
        out.push_back({static_cast<int>(p), static_cast<int>(end - p), 0x008000, 0});
        if (e != std::string::npos) range = 0;
        p = end;
      } else {
        std::size_t s = line.find("(*", p);
        if (s == std::string::npos) break;
        range = 1;
        p = s;
      }
    }
    return out;
  }
};

TEST_F(TextEditorTest, HighlighterRangeCarriesFromLineToLine) {
  DepthHighlighter h;
  ed->SetHighlighter(&h);
  ed->SetAllText("x := 1; (* start\ninside\nend *) y");
  auto t1 = ed->LineTokens(1);
  ASSERT_EQ(t1.size(), 1u);
  EXPECT_EQ(t1[0].Length, 6);
  auto t2 = ed->LineTokens(2);
  ASSERT_EQ(t2.size(), 1u);
  EXPECT_EQ(t2[0].Length, 6);
}

// Counts the lines it scans.
struct CountingHighlighter : DepthHighlighter {
  int Scanned = 0;
  std::vector<HighlightToken> ScanLine(const std::string& line, int& range) override {
    ++Scanned;
    return DepthHighlighter::ScanLine(line, range);
  }
};

std::string TokenText(const std::vector<HighlightToken>& tokens) {
  std::string s;
  for (const HighlightToken& t : tokens) s += std::to_string(t.Start) + "+" + std::to_string(t.Length) + " ";
  return s;
}

TEST_F(TextEditorTest, HighlightingAfterEditsIsWhatAFreshScanGives) {
  // Random edits (typing, deleting across lines, breaks cut in half, comment
  // marks made and broken, undo and redo) with lines read between them: each
  // line's tokens equal those of the same text scanned from its first line.
  DepthHighlighter h;
  ed->SetHighlighter(&h);
  std::string text;
  for (int i = 0; i < 60; ++i) text += i % 7 == 0 ? "a (* b\n" : i % 5 == 0 ? "c *) d\n" : "line " + std::to_string(i) + "\n";
  for (const std::uint64_t seed : {42u, 7u, 1234567u}) {
  ed->SetAllText(text);
  qz::testing_support::XorShift rnd(seed);
  const char* pieces[] = {"(*", "*)", "\r\n", "x", "*", "(", ")", "\r\n(* q\r\n", ""};
  for (int step = 0; step < 400; ++step) {
    const int n = static_cast<int>(ed->AllText().size());
    const int kind = static_cast<int>(rnd.Next(0, 10));
    if (kind == 9 && ed->CanUndo()) {
      ed->Undo();
    } else if (kind == 8 && ed->CanRedo()) {
      ed->Redo();
    } else {
      // Where a user can put the caret: never inside a character or a break.
      const int at = ed->CharStart(static_cast<int>(rnd.Next(0, n + 1)));
      const int to = ed->CharStart(std::min(n, at + static_cast<int>(rnd.Next(0, 12))));
      ed->SetSelection(at, to);
      ed->SetSelText(pieces[static_cast<int>(rnd.Next(0, 9))]);
    }
    TextEditor fresh(&form);
    DepthHighlighter h2;
    fresh.SetHighlighter(&h2);
    fresh.SetAllText(ed->AllText());
    ASSERT_EQ(ed->LineCount(), fresh.LineCount()) << "step " << step;
    // Sometimes several edits before lines are read again (a repaint comes
    // later than the keys).
    const int reads = static_cast<int>(rnd.Next(0, 4));
    for (int k = 0; k < reads; ++k) {
      const int line = static_cast<int>(rnd.Next(0, ed->LineCount()));
      ASSERT_EQ(ed->Line(line), fresh.Line(line)) << "step " << step;
      ASSERT_EQ(TokenText(ed->LineTokens(line)), TokenText(fresh.LineTokens(line)))
          << "seed " << seed << " step " << step << " line " << line;
    }
  }
  }
}

// Lines added at the end one by one (a script's Writeln), with the caret
// elsewhere, lines read between them and edits mixed in: the lines, the
// caret-free text and the highlighting are what a fresh load of the same
// text gives (the end grows the line index by what was added).
TEST_F(TextEditorTest, LinesAddedAtTheEndAreWhatAFreshLoadGives) {
  DepthHighlighter h;
  ed->SetHighlighter(&h);
  ed->SetAllText("first (* open");
  qz::testing_support::XorShift rnd(99);
  const char* pieces[] = {"G01 X1", "(* c", "d *) e", "", "a\r\nb", "tail\r", "\nhead", "*)", "(*"};
  for (int step = 0; step < 600; ++step) {
    if (rnd.Next(0, 10) == 0) {
      // An edit somewhere before the end.
      const int n = static_cast<int>(ed->AllText().size());
      const int at = ed->CharStart(static_cast<int>(rnd.Next(0, n + 1)));
      ed->SetSelection(at, at);
      ed->SetSelText("x");
    } else {
      ed->AddLine(pieces[static_cast<int>(rnd.Next(0, 9))]);
    }
    TextEditor fresh(&form);
    DepthHighlighter h2;
    fresh.SetHighlighter(&h2);
    fresh.SetAllText(ed->AllText());
    ASSERT_EQ(ed->LineCount(), fresh.LineCount()) << "step " << step;
    for (int k = 0; k < 3; ++k) {
      const int line = static_cast<int>(rnd.Next(0, ed->LineCount()));
      ASSERT_EQ(ed->Line(line), fresh.Line(line)) << "step " << step;
      ASSERT_EQ(TokenText(ed->LineTokens(line)), TokenText(fresh.LineTokens(line))) << "step " << step << " line " << line;
    }
  }
  ed->Undo();  // the last change comes back off whole
  EXPECT_TRUE(ed->CanRedo());
}

TEST_F(TextEditorTest, AnEditRescansOnlyUntilTheLineRangesAgreeAgain) {
  CountingHighlighter h;
  ed->SetHighlighter(&h);
  std::string text;
  for (int i = 0; i < 8000; ++i) text += i == 5000 ? "(* open\n" : i == 5003 ? "close *)\n" : "G01 X" + std::to_string(i) + "\n";
  ed->SetAllText(text);
  EXPECT_EQ(ed->LineTokens(7999).size(), 0u);
  EXPECT_EQ(ed->LineTokens(5001).size(), 1u);
  // A repaint of lines already scanned scans each line once.
  h.Scanned = 0;
  for (int i = 7950; i < 8000; ++i) ed->LineTokens(i);
  EXPECT_EQ(h.Scanned, 50);
  // A keystroke at the first line: the lines after it agree at once.
  ed->SetSelStart(2);
  ed->Type("Z");
  h.Scanned = 0;
  for (int i = 7950; i < 8000; ++i) ed->LineTokens(i);
  EXPECT_LE(h.Scanned, 55);
  // Opening a comment above the commented lines changes them all: the
  // rescan runs to where the ranges agree again, not to the end.
  ed->SetSelStart(ed->LineStart(4990));
  ed->Type("(*");
  h.Scanned = 0;
  EXPECT_EQ(ed->LineTokens(5001).size(), 1u);
  EXPECT_EQ(ed->LineTokens(4995).size(), 1u);
  EXPECT_EQ(ed->LineTokens(5004).size(), 0u);
  EXPECT_LT(h.Scanned, 40);
  ed->Undo();
  EXPECT_EQ(ed->LineTokens(4995).size(), 0u);
  EXPECT_EQ(ed->LineTokens(5002).size(), 1u);
}

TEST_F(TextEditorTest, GutterShowsOneBasedNumbersPaddedToTheDigitCount) {
  ed->SetGutterDigitCount(2);
  EXPECT_EQ(ed->GutterText(0), " 1");
  EXPECT_EQ(ed->GutterText(99), "100");
}

TEST_F(TextEditorTest, ClipboardCutAndPasteMoveTheSelection) {
  ed->SetAllText("abcdef");
  ed->SetSelection(1, 3);
  ed->CutToClipboard();
  EXPECT_EQ(Clipboard().Text(), "bc");
  ed->SetSelStart(4);
  ed->PasteFromClipboard();
  EXPECT_EQ(ed->AllText(), "adefbc");
}

TEST_F(TextEditorTest, SaveAndLoadRoundTripWithCrLfAndMissingFileFails) {
  const qz::testing::ScratchFolder dir("text-editor");
  std::string path = (dir / "prog.nc").string();
  ed->SetAllText("%\nO0001\n%");
  ASSERT_TRUE(ed->SaveToFile(path));
  TextEditor other(&form);
  ASSERT_TRUE(other.LoadFromFile(path));
  EXPECT_EQ(other.AllText(), "%\r\nO0001\r\n%");
  EXPECT_FALSE(other.LoadFromFile((dir / "missing.nc").string()));
  EXPECT_EQ(other.LineCount(), 3);
}

TEST_F(TextEditorTest, ReadOnlyRefusesEveryEdit) {
  ed->SetAllText("abc");
  ed->SetReadOnly(true);
  ed->SetSelStart(3);
  ed->Type("d");
  ed->KeyDown(VK_DELETE, 0);
  ed->SetSelText("z");
  EXPECT_EQ(ed->AllText(), "abc");
}

}  // namespace
}  // namespace platform

#include "platform/dialogs.h"
#include "platform/recording_canvas.h"
#include "platform/text_editor_print.h"

namespace platform {
namespace {

// Caret placement by mouse, at the headless metrics: 7 pixels a column,
// 15 a line, the text starting after the gutter.
class TextEditorMouseTest : public TextEditorTest {
 protected:
  TextEditorMouseTest() {
    ed->SetBounds(0, 0, 400, 300);
    // Line 0: "ab" then a double-byte character (columns 2-3), then "c";
    // line 1: a tab (to column 4 at tab width 4), then "xy".
    ed->SetTabWidth(4);
    ed->SetAllText("ab" + Jp("漢") + "c\n\txy foo_bar");
  }
  // Client point of display column `col` (a fraction: that far into it) of line `line`.
  int X(double col) const { return ed->TextLeft() + static_cast<int>(col * ed->CharWidth()); }
  int Y(int line) const { return line * ed->LineHeight() + 3; }
};

TEST_F(TextEditorMouseTest, ClickPutsTheCaretOnTheNearestCharacterBoundary) {
  struct Case {
    const char* name;
    double col;
    int line;
    int pos;
  } cases[] = {
      {"left of the text", -3, 0, 0},
      {"left half of b", 1.4, 0, 1},
      {"right half of b", 1.6, 0, 2},
      {"first half of the double-byte character", 2.9, 0, 2},  // never between its bytes
      {"second half of the double-byte character", 3.1, 0, 4},
      {"beyond the line end", 30, 0, 5},
      {"inside the tab's first half", 1.5, 1, 7},
      {"inside the tab's second half", 2.5, 1, 8},
      {"below the last line", 4.2, 9, 8},
  };
  for (const Case& c : cases) {
    ed->MouseDown(MouseButton::mbLeft, ssLeft, X(c.col), Y(c.line));
    ed->MouseUp(MouseButton::mbLeft, 0, X(c.col), Y(c.line));
    EXPECT_EQ(ed->CaretPos(), c.pos) << c.name;
    EXPECT_FALSE(ed->SelAvail()) << c.name;
  }
  // The point of a position leads back to it.
  for (int pos : {0, 2, 4, 5, 7, 8, 10})
    EXPECT_EQ(ed->PosAtPoint(ed->PointOfPos(pos).x, ed->PointOfPos(pos).y + 1), pos) << pos;
}

TEST_F(TextEditorMouseTest, DragSelectsFromThePressToTheCaretInEitherDirection) {
  std::string events;
  ed->OnMouseDown = [&](Component*, MouseButton, ShiftState, int, int) { events += "down "; };
  ed->OnMouseUp = [&](Component*, MouseButton, ShiftState, int, int) { events += "up"; };
  ed->MouseDown(MouseButton::mbLeft, ssLeft, X(4), Y(0));
  ed->MouseMove(ssLeft, X(3), Y(1));  // down into line 1 at "x"
  EXPECT_EQ(ed->SelStart(), 4);
  EXPECT_EQ(ed->SelEnd(), 8);
  EXPECT_EQ(ed->CaretPos(), 8);
  ed->MouseMove(ssLeft, X(0.2), Y(0));  // back above the press
  ed->MouseUp(MouseButton::mbLeft, 0, X(0.2), Y(0));
  EXPECT_EQ(ed->SelText(), "ab" + Jp("漢"));
  EXPECT_EQ(ed->CaretPos(), 0);
  EXPECT_EQ(ed->CaretY(), 1);
  // Moving without the button after the release selects nothing more.
  ed->MouseMove(0, X(5), Y(1));
  EXPECT_EQ(ed->SelText(), "ab" + Jp("漢"));
  EXPECT_EQ(events, "down up");
}

TEST_F(TextEditorMouseTest, ShiftClickExtendsFromTheAnchorAndRightButtonKeepsTheSelection) {
  ed->MouseDown(MouseButton::mbLeft, ssLeft, X(1), Y(0));
  ed->MouseUp(MouseButton::mbLeft, 0, X(1), Y(0));
  ed->MouseDown(MouseButton::mbLeft, ssLeft | ssShift, X(5), Y(1));
  EXPECT_EQ(ed->SelStart(), 1);
  EXPECT_EQ(ed->SelEnd(), 9);
  // A second shift+click before the anchor turns the selection round it.
  ed->MouseDown(MouseButton::mbLeft, ssLeft | ssShift, X(0), Y(0));
  EXPECT_EQ(ed->SelStart(), 0);
  EXPECT_EQ(ed->SelEnd(), 1);
  EXPECT_EQ(ed->CaretPos(), 0);
  ed->MouseDown(MouseButton::mbRight, ssRight, X(4), Y(1));
  EXPECT_EQ(ed->SelEnd(), 1);
}

TEST_F(TextEditorMouseTest, DoubleClickSelectsTheWordOfItsKind) {
  struct Case {
    const char* name;
    double col;
    int line;
    std::string word;
  } cases[] = {
      {"letters up to the double-byte character", 0.5, 0, "ab"},
      {"the double-byte character alone", 2.5, 0, Jp("漢")},
      {"a word with an underscore", 11.5, 1, "foo_bar"},
      {"the blank between words", 6.5, 1, " "},
      {"past the line end: the last word", 40, 1, "foo_bar"},
  };
  for (const Case& c : cases) {
    ed->MouseDown(MouseButton::mbLeft, ssLeft | ssDouble, X(c.col), Y(c.line));
    ed->MouseUp(MouseButton::mbLeft, 0, X(c.col), Y(c.line));
    EXPECT_EQ(ed->SelText(), c.word) << c.name;
  }
}

TEST_F(TextEditorMouseTest, ArrowsStepOverWholeCharactersAndShiftExtends) {
  ed->SetSelStart(2);
  ed->KeyDown(VK_RIGHT, 0);
  EXPECT_EQ(ed->CaretPos(), 4);
  ed->KeyDown(VK_RIGHT, ssShift);
  ed->KeyDown(VK_RIGHT, ssShift);  // over the line break, which is one step
  EXPECT_EQ(ed->SelText(), "c\r\n");
  ed->KeyDown(VK_LEFT, 0);
  EXPECT_EQ(ed->CaretPos(), 5);
  // Up and down keep the display column: column 4 of line 1 is after the
  // tab, and back on line 0 that is the end of the double-byte character.
  ed->SetSelStart(8);
  ed->KeyDown(VK_UP, 0);
  EXPECT_EQ(ed->CaretPos(), 4);
  ed->KeyDown(VK_DOWN, ssShift);
  EXPECT_EQ(ed->SelStart(), 4);
  EXPECT_EQ(ed->SelEnd(), 8);
  ed->KeyDown(VK_END, ssShift);
  EXPECT_EQ(ed->SelEnd(), static_cast<int>(ed->AllText().size()));
}

TEST_F(TextEditorMouseTest, TabTypesATabOnlyWhenTheEditorWantsTabs) {
  ed->SetSelStart(0);
  EXPECT_EQ(ed->KeyDown(VK_TAB, 0), 0);
  EXPECT_EQ(ed->Line(0), "\tab" + Jp("漢") + "c");
  ed->SetWantTabs(false);
  EXPECT_EQ(ed->KeyDown(VK_TAB, 0), VK_TAB);  // left to the form
  ed->KeyPress('\t');
  EXPECT_EQ(ed->Line(0), "\tab" + Jp("漢") + "c");
}

TEST_F(TextEditorMouseTest, MetricsFromTheWidgetsetMoveTheHitTestAndScrolling) {
  ed->SetCharMetrics(10, 20, 8);
  EXPECT_EQ(ed->GutterWidth(), 3 * 8 + 4);  // two digits and one more
  EXPECT_EQ(ed->PosAtPoint(ed->TextLeft() + 14, 25), 7);
  ed->SetGutterVisible(false);
  EXPECT_EQ(ed->TextLeft(), 2);
  // A caret far right scrolls the text sideways; back at the start it returns.
  ed->SetBounds(0, 0, 52, 300);  // five columns
  ed->SetSelStart(static_cast<int>(ed->AllText().size()));
  ed->EnsureCursorPosVisible();
  EXPECT_EQ(ed->LeftChar(), 15 - 5 + 1);  // the caret's column 15 is the last one shown
  EXPECT_EQ(ed->PosAtPoint(ed->TextLeft() + 1, 25), 14);  // column 11 is the "_"
  ed->KeyDown(VK_HOME, 0);
  ed->EnsureCursorPosVisible();
  EXPECT_EQ(ed->LeftChar(), 1);
}

TEST(TextEditorPrintTest, LinesFlowOverPagesWithTitleAndPageNumbers) {
  Form form;
  auto* ed = new TextEditor(&form);
  std::string text;
  for (int i = 0; i < 100; ++i) text += "N" + std::to_string(i) + "\tG01\n";
  ed->SetAllText(text);
  TextEditorPrint print(nullptr);
  print.Editor = ed;
  print.Title = "prog.nc";
  print.TextFont.Height = 16;
  RecordingCanvas canvas;
  // A4 at 96 ppi: 25 mm margins leave 1123 - 2*94 = 935 pixels, 58 lines of 16.
  int pages = print.PageCount(canvas, 794, 1123, 96);
  EXPECT_EQ(pages, 2);
  canvas.Clear();
  print.DrawPage(canvas, 1, 794, 1123, 96);
  std::string drawn = canvas.Text();
  EXPECT_NE(drawn.find("\"prog.nc\""), std::string::npos);
  EXPECT_NE(drawn.find("\"2\""), std::string::npos);
  EXPECT_NE(drawn.find("\"N58     G01\""), std::string::npos) << "tab expanded to column 8";
  EXPECT_EQ(drawn.find("\"N57"), std::string::npos);

  auto& r = HeadlessResponder();
  r.print_canvas = &canvas;
  EXPECT_TRUE(print.Print());
  ASSERT_EQ(r.print_jobs.size(), 1u);
  EXPECT_EQ(r.print_jobs[0], (std::pair<std::string, int>{"prog.nc", 2}));
  print.Editor = nullptr;
  EXPECT_FALSE(print.Print());
}

}  // namespace
}  // namespace platform
