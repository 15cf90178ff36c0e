#include "commands/draw/note_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "appstate/dialog_seams.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw/draw_test_fixture.h"
#include "commands/draw/move_annotation_command.h"
#include "render/render_state.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"

namespace qz {
namespace {

using testing::DrawTest;

class Notes : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    testing::LoadLanguageTexts(MainForm->MessageTable, "draw-notes");
    MainControls()->TextSizeCombo->SetText("5");
  }
  void Text(const std::string& t) {
    doc().InputText = t;
    CommandStep(doc(), CE_VALUE);
  }
  int Note(double x, double y, const std::string& text) {
    Start(5000);
    Click(x, y);
    Text(text);
    return Count() - 1;
  }
};

TEST_F(Notes, NoteAtTheBoxSizeWithoutAngleQuestionAndAtMostTwoHundredFiftyFiveBytes) {
  Start(5000);
  EXPECT_EQ(Prompt(), "注記配置座標を入力して下さい");
  Click(10, 20);
  EXPECT_EQ(Prompt(), "注記文字を入力してください");
  Text(std::string(256, 'x'));
  EXPECT_EQ(Messages().back(), "注記文字数は255文字までです。");
  EXPECT_EQ(Count(), 0);
  Text(std::string(255, 'x'));
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(el(0).Kind, EK_TEXT);
  EXPECT_DOUBLE_EQ(el(0).Text.X, 10);
  EXPECT_DOUBLE_EQ(el(0).Text.Size, 5);
  EXPECT_DOUBLE_EQ(el(0).Text.Angle, 0);
  EXPECT_EQ(el(0).Str2, -1);  // the standard font
  // A text the adder refuses (blanks only) records nothing and starts again.
  Click(0, 0);
  Text("   ");
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Prompt(), "注記配置座標を入力して下さい");
}

TEST_F(Notes, AngleAskedWhenTheSettingSaysSo) {
  ConfigDlg->TextAnglQueryCheck = true;
  Start(5000);
  EXPECT_EQ(Prompt(), "注記配置角度を入力して下さい");
  Number(-360);
  EXPECT_EQ(Messages().back(), "設定角度が範囲外です。");
  Number(359.9);
  Click(0, 0);
  Text("A");
  ASSERT_EQ(Count(), 1);
  EXPECT_NEAR(el(0).Text.Angle, 359.9 * M_PI / 180, 1e-12);
  EXPECT_DOUBLE_EQ(MainForm->RepeatValue, 359.9);
}

TEST_F(Notes, SizeAngleFontAndTextChangesOfPickedNotes) {
  const int a = Note(0, 0, "A"), b = Note(0, 10, "B");
  AddLine(0, 0, 1, 1);
  MainControls()->TextSizeCombo->SetText("7.5");
  Start(5090);
  Pick(a, 0, 0);
  Pick(b, 0, 10);
  EXPECT_EQ(Prompt(), "文字サイズ変更注記を選択して下さい");  // stays for more picks
  EXPECT_DOUBLE_EQ(el(a).Text.Size, 7.5);
  EXPECT_DOUBLE_EQ(el(b).Text.Size, 7.5);
  Pick(2, 0.5, 0.5);
  EXPECT_EQ(Messages().back(), "文字サイズ変更できるのは注記のみです。");

  Start(5100);
  Number(90);
  Pick(a, 0, 0);
  EXPECT_NEAR(el(a).Text.Angle, M_PI / 2, 1e-12);

  MainForm->FontComboBoxValue = ConfigDlg->FontCombo;  // the standard font is stored by name
  Start(5140);
  Pick(b, 0, 10);
  EXPECT_EQ(doc().ElementString(el(b).Str2), ConfigDlg->FontCombo);

  Start(5080);
  Pick(a, 0, 0);
  EXPECT_EQ(Prompt(), "更新文字を入力してください");
  EXPECT_EQ(MainControls()->InputComboBox->Text(), "A");
  Text("A2");
  EXPECT_EQ(doc().ElementString(el(a).Str1), "A2");
  const int steps = doc().UndoStepNo;
  doc().UndoStep();
  EXPECT_EQ(doc().ElementString(el(a).Str1), "A");
  EXPECT_EQ(doc().UndoStepNo, steps - 1);
}

TEST_F(Notes, SizeAndFontChangesRefuseOtherElements) {
  AddLine(0, 0, 1, 1);
  const struct {
    int command;
    const char* message;
  } cases[] = {{5090, "文字サイズ変更できるのは注記のみです。"},
               {5140, "フォントが変更できるのは注記のみです。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Start(c.command);
    const std::string first = Prompt();
    const int steps = doc().UndoStepNo;
    Pick(0, 0.5, 0.5);
    EXPECT_EQ(Messages().back(), c.message);
    EXPECT_EQ(doc().UndoStepNo, steps);
    EXPECT_EQ(Prompt(), first) << "asks again for what it asked first";
  }
}

TEST_F(Notes, AllSizesOnTheCurrentPageOnlyAfterYes) {
  const int a = Note(0, 0, "A");
  MainControls()->TextSizeCombo->SetText("9");
  Start(5130);
  EXPECT_EQ(Prompt(), "注記サイズすべて変更しますか ｙ/ｎ");
  CommandStep(doc(), CE_NO);
  EXPECT_DOUBLE_EQ(el(a).Text.Size, 5);
  std::vector<bool> busy;
  doc().Hooks.SetBusyCursor = [&busy](bool on) { busy.push_back(on); };
  Start(5130);
  CommandStep(doc(), CE_YES);
  EXPECT_DOUBLE_EQ(el(a).Text.Size, 9);
  EXPECT_EQ(busy, (std::vector<bool>{true, false})) << "the hourglass while the page is walked";
}

TEST_F(Notes, BalloonDiameterAndArrowChanges) {
  MainToolSwitches().ArrowButtonTag = 1;
  Start(5050);
  Click(0, 0);
  Click(10, 10);
  Number(10);
  Text("1");
  ASSERT_EQ(Count(), 1);
  Start(5060);
  Pick(0, 10, 15);
  Number(300.5);
  EXPECT_EQ(Prompt(), "風船直径を入力して下さい");
  Number(0.05);
  EXPECT_DOUBLE_EQ(el(0).Balloon.V[4], 0.025);
  MainToolSwitches().ArrowButtonTag = 4;
  Start(5120);
  Pick(0, 10, 15);
  EXPECT_EQ(el(0).Balloon.Arrow, ArrowCodeFromButton(4));
  const int note = Note(50, 50, "N");
  Start(5120);
  Pick(note, 50, 50);
  EXPECT_EQ(Messages().back(), "矢印がありません。");
}

TEST_F(Notes, SizeBoxTextsThatAreNoSize) {
  EXPECT_DOUBLE_EQ(NoteSizeFromBox("2.5"), 2.5);
  for (const char* t : {"", "abc", "0", "-1", "3x"}) EXPECT_DOUBLE_EQ(NoteSizeFromBox(t), 3.2) << t;
}

TEST_F(Notes, MoveTakesThePointNearestThePick) {
  MainForm->CurrentCommand = 5110;
  // A two-bend arrow picked nearest its second bend moves only that bend.
  const int arrow = doc().AddArrow3(1, 1, {10, 10, 0, 0, 5, 0, 5, 10}, 1, 1);
  Start(5110);
  EXPECT_EQ(Prompt(), "移動する注記を選択して下さい");
  Pick(arrow, 5.2, 9.5);
  EXPECT_EQ(Prompt(), "移動先の座標を入力して下さい");
  EXPECT_EQ(doc().MovingElement, arrow);
  Click(6, 12);
  const double moved[] = {10, 10, 0, 0, 5, 0, 6, 12};
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(el(arrow).Arrow.V[k], moved[k]) << k;
  EXPECT_EQ(doc().MovingElement, -1);
  EXPECT_TRUE(PreviewsBalanced());
  doc().UndoStep();
  EXPECT_DOUBLE_EQ(el(arrow).Arrow.V[6], 5);

  // A plain arrow picked half way: the leader point (the last offered) moves.
  const tgDrawBase plain = [] {
    tgDrawBase e{};
    e.Kind = EK_ARROW;
    e.D[0] = 10; e.D[1] = 0; e.D[2] = 0; e.D[3] = 0;
    return e;
  }();
  EXPECT_EQ(AnnotationGrip(plain, 5, 3), 1);
  EXPECT_EQ(AnnotationGrip(plain, 9, 0), 0);
  // A note moves by its base point; a line is not an annotation.
  const int note = Note(30, 30, "N");
  Start(5110);
  Pick(note, 31, 31);
  Click(40, 45);
  EXPECT_DOUBLE_EQ(el(note).Text.X, 40);
  EXPECT_DOUBLE_EQ(el(note).Text.Y, 45);
  tgDrawBase line{};
  line.Kind = EK_LINE;
  EXPECT_EQ(AnnotationGrip(line, 0, 0), -1);
}

TEST_F(Notes, MoveOfAMarkAndCancelDrawsTheElementBack) {
  MainForm->CurrentCommand = 5400;
  const int note = Note(30, 30, "N");
  Start(5400);
  EXPECT_EQ(Prompt(), "移動する記号を選択して下さい");
  Pick(note, 30, 30);
  redraws.clear();
  Start(5400);  // cancel: drawn again where it was
  ASSERT_FALSE(redraws.empty());
  EXPECT_EQ(redraws.back().index, note);
  EXPECT_DOUBLE_EQ(el(note).Text.X, 30);
  EXPECT_EQ(doc().MovingElement, -1);
}

// The multi-line text dialog's stand-in: shows what it was given, answers
// with `lines` and `alignment` (OK) or cancels.
struct DialogStandIn {
  bool ok = true;
  std::vector<std::string> lines;
  int alignment = 0;
  std::vector<std::string> shown;
  int shownAlignment = -1;
  void Install() {
    DialogSeams().MultiText = [this](std::vector<std::string>& l, int& a) {
      shown = l;
      shownAlignment = a;
      if (!ok) return false;
      l = lines;
      a = alignment;
      return true;
    };
  }
  ~DialogStandIn() { DialogSeams().MultiText = nullptr; }
};

TEST_F(Notes, MultiLineNoteFromTheDialogAndChangedInIt) {
  DialogStandIn dialog;
  dialog.Install();
  dialog.lines = {"AB", "CDEF", ""};
  dialog.alignment = 2;
  Start(5150);
  EXPECT_EQ(Prompt(), "マルチ注記配置座標を入力して下さい");
  Click(10, 20);
  ASSERT_EQ(Count(), 1);
  const tgDrawBase& m = el(0);
  EXPECT_EQ(m.Kind, EK_MULTI_TEXT);
  EXPECT_EQ(doc().ElementString(m.Str1), "AB\r\nCDEF");
  EXPECT_EQ(m.MultiText.LineCount, 2);
  EXPECT_EQ(m.MultiText.LongestLine, 4);
  EXPECT_EQ(m.MultiText.Align, 2);
  EXPECT_DOUBLE_EQ(m.MultiText.Size, 5);
  EXPECT_DOUBLE_EQ(m.MultiText.X, 10);
  EXPECT_EQ(Prompt(), "マルチ注記配置座標を入力して下さい");  // started again

  dialog.ok = false;  // Cancel adds nothing
  Click(30, 20);
  dialog.ok = true;
  dialog.lines = {""};  // nor does OK without text
  Click(30, 20);
  EXPECT_EQ(Count(), 1);

  Start(5080);
  dialog.lines = {};
  Pick(0, 10, 20);  // OK with no text: a beep, and another pick is awaited
  EXPECT_EQ(dialog.shown, (std::vector<std::string>{"AB", "CDEF"}));
  EXPECT_EQ(dialog.shownAlignment, 2);
  EXPECT_EQ(Prompt(), "文字変更要素を選択してください");
  dialog.lines = {"X", "YYYYYY", "Z"};
  dialog.alignment = 1;
  Pick(0, 10, 20);
  EXPECT_EQ(doc().ElementString(el(0).Str1), "X\r\nYYYYYY\r\nZ");
  EXPECT_EQ(el(0).MultiText.LineCount, 3);
  EXPECT_EQ(el(0).MultiText.LongestLine, 6);
  EXPECT_EQ(el(0).MultiText.Align, 1);
  doc().UndoStep();
  EXPECT_EQ(doc().ElementString(el(0).Str1), "AB\r\nCDEF");
  EXPECT_EQ(el(0).MultiText.Align, 2);
}

}  // namespace
}  // namespace qz
