// The temporary commands, the option buttons and the page clipboard as a
// user reaches them in the running program: keys on the drawing window,
// tool buttons, drop-down menus, the page grid's menu, typed points.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "commands/edit/temporary_commands.h"
#include "document/mdi_child.h"
#include "files/clipboard_files.h"
#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/graphic_controls.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "render/render_state.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "shell/drawing/draw_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

class TemporaryCommandsWindow : public testing_support::DrawWindowTest {
 protected:
  /// A key pressed over the active drawing window.
  void Key(std::uint16_t key, platform::ShiftState shift = 0) { Surface().KeyDown(key, shift); }
  void CtrlKey(char letter) { Key(static_cast<std::uint16_t>(letter), platform::ssCtrl); }
  /// Two lines typed with the line command the program starts with.
  void TypeTwoLines() {
    Type("0,0");
    Type("10,0");
    Key(platform::VK_ESCAPE);
    Type("0,5");
    Type("10,5");
    Key(platform::VK_ESCAPE);
  }
  static int Lines(const TMDIChild& doc) {
    int n = 0;
    for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
      const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
      if (!doc.IsDeleted(i) && e.Kind == EK_LINE) ++n;
    }
    return n;
  }
  static bool HasLine(const TMDIChild& doc, double x1, double y1, double x2, double y2) {
    for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
      const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
      if (!doc.IsDeleted(i) && e.Kind == EK_LINE && e.Line.X1 == x1 && e.Line.Y1 == y1 && e.Line.X2 == x2 &&
          e.Line.Y2 == y2)
        return true;
    }
    return false;
  }
};

TEST_F(TemporaryCommandsWindow, CtrlCThenCtrlVAtATypedPointCopiesAndThePasteUndoesInOneStep) {
  TMDIChild& doc = NewDrawing();
  TypeTwoLines();
  ASSERT_EQ(Lines(doc), 2);
  EXPECT_EQ(form().CurrentCommand, 1000);

  responder().QueueAnswer(platform::IDYES);  // nothing trapped: take every element shown
  CtrlKey('C');
  EXPECT_EQ(form().CurrentCommand, -3);
  EXPECT_EQ(Prompt(), Jp("コピー基準座標を入力して下さい"));
  Type("0,0");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Jp("トラップ要素が見つかりませんが、すべてを対象にしますか？"));
  EXPECT_EQ(form().CurrentCommand, 1000);  // the line command is given back
  EXPECT_TRUE(std::filesystem::exists(dir_ / "DERO8.DAT"));
  const int undoBefore = doc.UndoCount;

  CtrlKey('V');
  EXPECT_EQ(form().CurrentCommand, -4);
  EXPECT_EQ(Prompt(), Jp("貼り付け座標を入力して下さい"));
  Type("100,50");
  EXPECT_EQ(form().CurrentCommand, 1000);
  EXPECT_EQ(Lines(doc), 4);
  EXPECT_TRUE(HasLine(doc, 100, 50, 110, 50));
  EXPECT_TRUE(HasLine(doc, 100, 55, 110, 55));
  EXPECT_EQ(doc.UndoCount, undoBefore + 2);  // two records ...
  doc.UndoStep();                            // ... that one undo step takes back
  EXPECT_EQ(Lines(doc), 2);
  EXPECT_FALSE(HasLine(doc, 100, 50, 110, 50));

  // The tool-bar button runs the same command.
  Button("ClipPasteButton").Click();
  EXPECT_EQ(form().CurrentCommand, -4);
  Type("-20,0");
  EXPECT_TRUE(HasLine(doc, -20, 0, -10, 0));
}

// At a note's text prompt the clipboard's keys over the drawing give the
// text (Ctrl+V started pasting elements and the note was lost): the
// clipboard's first line goes into the command box, Enter places the note;
// Ctrl+C and Ctrl+X copy and cut the box's text and the note waits on.
TEST_F(TemporaryCommandsWindow, ClipboardKeysAtANotesTextPromptGiveTheText) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kTextTab, "TextButton");
  if (Prompt() == Jp("注記配置角度を入力して下さい")) Type("0");
  Type("10,20");
  ASSERT_EQ(Prompt(), Jp("注記文字を入力してください"));
  const std::int32_t note = form().CurrentCommand;

  controls().InputComboBox->SetText(Jp("穴"));
  Surface().SetFocus();
  CtrlKey('C');
  EXPECT_EQ(platform::Clipboard().Text(), Jp("穴"));
  CtrlKey('X');
  EXPECT_EQ(controls().InputComboBox->Text(), "");
  EXPECT_EQ(platform::Clipboard().Text(), Jp("穴"));

  platform::Clipboard().SetText(Jp("φ6キリ") + "\r\n" + Jp("2箇所"));
  Surface().SetFocus();
  CtrlKey('V');
  EXPECT_EQ(form().CurrentCommand, note) << "Ctrl+V started another command";
  EXPECT_EQ(Prompt(), Jp("注記文字を入力してください"));
  EXPECT_EQ(controls().InputComboBox->Text(), Jp("φ6キリ"));
  EXPECT_TRUE(controls().InputBoxFocused) << "the box takes the keys that follow";
  controls().InputComboBox->KeyDown(platform::VK_RETURN, 0);
  ASSERT_EQ(doc.ElementCount, 1);
  EXPECT_EQ(doc.Elements[0].Kind, EK_TEXT);
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str1), Jp("φ6キリ"));
  EXPECT_DOUBLE_EQ(doc.Elements[0].Text.X, 10);

  // Where no text is asked, Ctrl+V pastes elements as before.
  Surface().SetFocus();
  CtrlKey('V');
  EXPECT_EQ(form().CurrentCommand, -4);
}

TEST_F(TemporaryCommandsWindow, CutInOneDrawingPastesIntoAnother) {
  TMDIChild& first = NewDrawing();
  TypeTwoLines();
  responder().QueueAnswer(platform::IDYES);
  CtrlKey('X');
  EXPECT_EQ(Prompt(), Jp("切り取り基準座標を入力して下さい"));
  Type("10,0");
  EXPECT_EQ(Lines(first), 0);

  TMDIChild& second = NewDrawing();
  ASSERT_NE(&first, &second);
  CtrlKey('V');
  Type("50,50");
  EXPECT_EQ(Lines(second), 2);
  EXPECT_TRUE(HasLine(second, 40, 50, 50, 50));
  EXPECT_TRUE(HasLine(second, 40, 55, 50, 55));
  EXPECT_EQ(Lines(first), 0);
  first.UndoStep();  // the cut is one step in its own drawing
  EXPECT_EQ(Lines(first), 2);
}

TEST_F(TemporaryCommandsWindow, ABadClipboardFileIsToldAndChangesNothing) {
  TMDIChild& doc = NewDrawing();
  TypeTwoLines();
  responder().QueueAnswer(platform::IDYES);
  CtrlKey('C');
  Type("0,0");
  const std::string path = (dir_ / "DERO8.DAT").string();
  std::string whole;
  {
    std::ifstream in(path, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(whole.size(), 24u);
  // A record of a kind this version does not know (another version's file).
  std::string foreign = whole.substr(0, 24);
  foreign[0] = 99;
  foreign[1] = 0;
  const struct {
    const char* name;
    bool present;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"missing", false, "", Jp("保管要素が有りません。")},
      {"truncated", true, whole.substr(0, whole.size() - 5), "DERO8.DAT"},
      {"another version", true, foreign, "ClipBord Read Erroe..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (c.present) std::ofstream(path, std::ios::binary) << c.bytes;
    responder().shown.clear();
    const std::int32_t count = doc.ElementCount;
    const std::int32_t undo = doc.UndoCount;
    CtrlKey('V');
    Type("30,30");
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text.rfind(c.message, 0), 0u) << responder().shown[0].text;
    EXPECT_EQ(doc.ElementCount, count);
    EXPECT_EQ(doc.UndoCount, undo);
    if (!c.present) {
      // Without a file the paste waits for another point; Esc gives the line command back.
      EXPECT_EQ(form().CurrentCommand, -4);
      Key(platform::VK_ESCAPE);
    }
    EXPECT_EQ(form().CurrentCommand, 1000);
  }
}

TEST_F(TemporaryCommandsWindow, PageCopiedFromOneDrawingIsPastedIntoAnother) {
  TMDIChild& first = NewDrawing();
  TypeTwoLines();
  auto* menu = dynamic_cast<platform::PopupMenu*>(form().FindComponent("PageGridMenu"));
  ASSERT_NE(menu, nullptr);
  auto item = [&](const char* name) {
    for (int i = 0; i < menu->Items()->Count(); ++i)
      if (menu->Items()->Items(i)->Name() == name) return menu->Items()->Items(i);
    ADD_FAILURE() << name;
    return static_cast<platform::MenuItem*>(nullptr);
  };
  item("PageParCopyItem")->Click();
  TMDIChild& second = NewDrawing();
  ASSERT_NE(&first, &second);
  ASSERT_EQ(second.PageCount(), 1);
  item("PageParPasteItem")->Click();
  EXPECT_EQ(second.PageCount(), 2);
  EXPECT_EQ(Lines(second), 2);
  for (std::int32_t i = 0; i < second.ElementCount; ++i)
    EXPECT_EQ(second.Elements[static_cast<std::size_t>(i)].Page, second.CurrentPage);
  EXPECT_TRUE(HasLine(second, 0, 0, 10, 0));
}

TEST_F(TemporaryCommandsWindow, ADimensionFollowsTheDecimalsAndArrowChosenOnTheMainWindow) {
  TMDIChild& doc = NewDrawing();
  Type("0,50");
  Type("30.12345,50");
  Key(platform::VK_ESCAPE);
  ASSERT_EQ(Lines(doc), 1);

  platform::ToolButton& round = Button("DimRoundButton");
  round.ArrowClick();
  ASSERT_EQ(controls().DimRoundMenu->PopupCount(), 1);
  controls().DimRoundMenu->Items()->Items(3)->Click();  // "0.001"
  platform::ToolButton& arrow = Button("ArrowButton");
  arrow.ArrowClick();
  ASSERT_EQ(controls().ArrowMenu->PopupCount(), 1);
  controls().ArrowMenu->Items()->Items(4)->Click();  // "丸": arrow code 3
  EXPECT_EQ(arrow.Tag(), 4);
  Button("DimCenterButton").Click();  // centred text

  // Live snapping off, so that a click on the line picks it.
  if (Button("AutoPointButton").Down()) Button("AutoPointButton").Click();
  Button("DimHorizonButton").Click();
  ASSERT_EQ(form().CurrentCommand, 4000);
  ClickAt(10, 50);  // the line
  ASSERT_EQ(form().CurrentStep, 3) << Prompt();
  ClickAt(10, 58);  // where the dimension goes
  const tgDrawBase& d = doc.Elements[static_cast<std::size_t>(doc.ElementCount - 1)];
  ASSERT_EQ(d.Kind, EK_DIM_LINEAR);
  EXPECT_EQ(doc.ElementString(d.Str1), "30.123");
  EXPECT_EQ(d.LinearDim.Arrow1, 3);
  EXPECT_EQ(d.LinearDim.Arrow2, 3);
  const double centredX = d.LinearDim.X;

  // With the centre button up again the text stays where it was clicked.
  Button("DimCenterButton").Click();
  ClickAt(10, 50);
  ClickAt(10, 58);
  const tgDrawBase& plain = doc.Elements[static_cast<std::size_t>(doc.ElementCount - 1)];
  ASSERT_EQ(plain.Kind, EK_DIM_LINEAR);
  EXPECT_NE(&plain, &d);
  EXPECT_NE(plain.LinearDim.X, centredX);
}

TEST_F(TemporaryCommandsWindow, TypedPointsLandRelativeToTheLocalOrigin) {
  TMDIChild& doc = NewDrawing();
  Type("1,1");  // the line command has its first point
  const int step = form().CurrentStep;
  Button("OriginButton").Click();
  EXPECT_EQ(form().CurrentCommand, -5);
  EXPECT_EQ(Prompt(), Jp("ローカル原点を入力して下さい"));
  Type("100,50");
  EXPECT_TRUE(Button("OriginButton").Down());
  EXPECT_EQ(doc.UserOriginOn, 1);
  EXPECT_EQ(form().CurrentCommand, 1000);
  EXPECT_EQ(form().CurrentStep, step);  // still waiting for the second point
  Type("10,0");
  EXPECT_TRUE(HasLine(doc, 1, 1, 110, 50));
  Key(platform::VK_ESCAPE);
  Type("0,0");
  Type("5,5");
  EXPECT_TRUE(HasLine(doc, 100, 50, 105, 55));

  // The button switches a set origin off at once; under the command (0, 0)
  // removes it, and pressing the button again cancels the command.
  Button("OriginButton").Click();
  EXPECT_EQ(doc.UserOriginOn, 0);
  EXPECT_FALSE(Button("OriginButton").Down());
  Button("OriginButton").Click();
  EXPECT_EQ(form().CurrentCommand, -5);
  Button("OriginButton").Click();
  EXPECT_EQ(form().CurrentCommand, 1000);
  EXPECT_EQ(doc.UserOriginOn, 0);
  Button("OriginButton").Click();
  Type("0,0");
  EXPECT_EQ(doc.UserOriginOn, 0);
  EXPECT_FALSE(Button("OriginButton").Down());
  EXPECT_EQ(form().CurrentCommand, 1000);
}

TEST_F(TemporaryCommandsWindow, WorkOffsetG55ShowsInTheStatusBarAndIsStored) {
  TMDIChild& doc = NewDrawing();
  Button("G55Button").Click();
  EXPECT_EQ(form().CurrentCommand, -55);
  EXPECT_EQ(Prompt(), Jp("ワーク座標値【G55】を入力して下さい"));
  Type("12.5,-3");
  EXPECT_EQ(form().CurrentCommand, 1000);
  const WorkOffsetEntry& g55 = WorkOffsets()[1];
  EXPECT_EQ(g55.Set, 1);
  EXPECT_EQ(g55.X, 12.5);
  EXPECT_EQ(g55.Y, -3);
  EXPECT_EQ(WorkOffsets()[0].Set, 0);
  EXPECT_EQ(MainScreenSwitches().WorkOffsetNumber, 55);
  EXPECT_EQ(doc.UserOrigin.x, 12.5);
  EXPECT_EQ(doc.UserOriginOn, 0);
  for (const char* name : {"G55Button", "G55cButton"}) {
    EXPECT_EQ(Button(name).ImageIndex(), 1) << name;
    EXPECT_EQ(Button(name).Hint(), "X12.5 : Y-3") << name;
  }
}

TEST_F(TemporaryCommandsWindow, ContourCopyFollowsAClosedFourLineContourAndContourTrapTrapsIt) {
  TMDIChild& doc = NewDrawing();
  const double square[][4] = {{20, 20, 60, 20}, {60, 20, 60, 60}, {60, 60, 20, 60}, {20, 60, 20, 20}};
  for (const auto& l : square) {
    Type(std::to_string(l[0]) + "," + std::to_string(l[1]));
    Type(std::to_string(l[2]) + "," + std::to_string(l[3]));
    Key(platform::VK_ESCAPE);
  }
  Type("80,20");  // a line that touches nothing
  Type("100,20");
  Key(platform::VK_ESCAPE);
  ASSERT_EQ(Lines(doc), 5);
  responder().QueueDialogText("Layer1");
  Button("LayerAddButton").Click();
  ASSERT_EQ(doc.CurrentLayer, 1);

  Button("ContCopyButton").Click();
  ClickAt(40, 20);
  EXPECT_EQ(Lines(doc), 9);
  int copied = 0;
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (!doc.IsDeleted(i) && e.Layer == 1) ++copied;
  }
  EXPECT_EQ(copied, 4);
  EXPECT_EQ(doc.ContourMode, 0);

  Button("ContTrapButton").Click();
  ClickAt(20, 40);
  int trapped = 0;
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) trapped += doc.Elements[static_cast<std::size_t>(i)].Trapped;
  EXPECT_EQ(trapped, 4);
}

TEST_F(TemporaryCommandsWindow, ScreenCapturePutsTheWindowImageOnTheClipboard) {
  NewDrawing();
  Type("0,30");
  Type("30,30");
  Key(platform::VK_ESCAPE);
  platform::DialogAnswer toClipboard;
  toClipboard.result = 100;
  responder().QueueDialog(toClipboard);
  Button("CaptureButton").Click();
  EXPECT_EQ(Prompt(), Jp("キャプチャ対角１を入力して下さい"));
  ClickAt(-10, 20);
  EXPECT_EQ(Prompt(), Jp("キャプチャ対角２を入力して下さい"));
  ClickAt(40, 40);
  ASSERT_EQ(responder().task_dialogs.size(), 1u);
  const platform::TaskDialogRequest& asked = responder().task_dialogs[0];
  ASSERT_EQ(asked.buttons.size(), 4u);
  // Four command links under the information icon, the clipboard's the default.
  EXPECT_TRUE(asked.command_links);
  EXPECT_EQ(asked.icon, platform::tdiInformation);
  EXPECT_EQ(asked.default_button, 100);
  EXPECT_EQ(asked.buttons[0].result, 100);
  ASSERT_TRUE(platform::Clipboard().HasImage());
  std::shared_ptr<platform::Bitmap> image = platform::Clipboard().Image();
  const ScreenPoint a = WorldToScreen(*ActiveDrawingWindow(), -10, 40);
  const ScreenPoint b = WorldToScreen(*ActiveDrawingWindow(), 40, 20);
  EXPECT_EQ(image->Width(), static_cast<int>(b.x) - static_cast<int>(a.x));
  EXPECT_EQ(image->Height(), static_cast<int>(b.y) - static_cast<int>(a.y));
  // The line drawn across the rectangle is in the picture: its row differs from the background.
  const ScreenPoint onLine = WorldToScreen(*ActiveDrawingWindow(), 15, 30);
  const int row = static_cast<int>(onLine.y) - static_cast<int>(a.y);
  const int col = static_cast<int>(onLine.x) - static_cast<int>(a.x);
  EXPECT_NE(image->GetPixel(col, row), image->GetPixel(col, 2));
}

TEST_F(TemporaryCommandsWindow, TheFrameMovesToAPointAndThePageIsRegisteredAsAFrame) {
  TMDIChild& doc = NewDrawing();
  Type("0,0");
  Type("30,0");
  Key(platform::VK_ESCAPE);
  Button("TitleMoveButton").Click();
  EXPECT_EQ(Prompt(), Jp("図枠配置基準座標を入力して下さい"));
  Type("30,40.5");
  EXPECT_EQ(doc.Pages[static_cast<std::size_t>(doc.CurrentPage)].FrameX, 30);
  EXPECT_EQ(doc.Pages[static_cast<std::size_t>(doc.CurrentPage)].FrameY, 40.5);
  EXPECT_EQ(form().FindComponent("WakuY") ? dynamic_cast<platform::Control*>(form().FindComponent("WakuY"))->Text() : "",
            "40.5");

  // The title-frame folder of an installed program.
  std::filesystem::create_directories(platform::ToNativePath(program_->Config().TitleFolder));
  Button("TitleSaveButton").Click();
  EXPECT_EQ(Prompt(), Jp("登録する図枠名を入力して下さい"));
  Type("MYFRAME");
  const std::string path = program_->Config().TitleFolderPath("MYFRAME") + ".WK8";
  ASSERT_TRUE(platform::FileExists(path)) << path;
  std::ifstream in(platform::ToNativePath(path), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.substr(0, 11), std::string("QZTITLE V8\0", 11));
  EXPECT_EQ(bytes.size(), 11u + 56u);  // the one line
}

// The frame registration's name can be chosen with the input box's file
// button: the save dialog opens in the frame folder (made when missing),
// with the frame filter and extension, and the frame lands there.
TEST_F(TemporaryCommandsWindow, TheFileButtonSavesAFrameIntoTheFrameFolder) {
  NewDrawing();
  Type("0,0");
  Type("30,0");
  Key(platform::VK_ESCAPE);
  const std::string folder = program_->Config().TitleFolder;
  std::filesystem::remove_all(platform::ToNativePath(folder));
  Button("TitleSaveButton").Click();
  responder().file_dialogs.clear();
  responder().QueueDialogText(folder + "/PICKED");
  Button("CommonDlgButton").Click();
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  const platform::FileDialogRequest& d = responder().file_dialogs[0];
  EXPECT_EQ(d.kind, platform::FileDialogRequest::Save);
  EXPECT_EQ(d.initial_dir, folder);
  EXPECT_EQ(d.default_ext, "WK8");
  EXPECT_EQ(d.filter, Jp("ＱＺＣＡＤ図枠形式 (*.WK8)|*.WK8"));
  EXPECT_EQ(d.file_name, "") << "no name of an earlier dialog is proposed";
  EXPECT_TRUE(std::filesystem::is_directory(platform::ToNativePath(folder)));
  const std::string path = folder + "/PICKED.WK8";
  ASSERT_TRUE(platform::FileExists(path)) << path;
  std::ifstream in(platform::ToNativePath(path), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.substr(0, 11), std::string("QZTITLE V8\0", 11));
}

TEST_F(TemporaryCommandsWindow, PickAttributesTakesLineTypeWidthAndColourFromAPickedLine) {
  TMDIChild& doc = NewDrawing();
  Button("DashDotButton").Click();
  Button("Dot3Button").Click();
  Button("Pen5Button").Click();
  Type("0,50");
  Type("40,50");
  Key(platform::VK_ESCAPE);
  ASSERT_EQ(Lines(doc), 1);
  Button("SolidButton").Click();
  Button("Dot1Button").Click();
  Button("Pen0Button").Click();
  if (Button("AutoPointButton").Down()) Button("AutoPointButton").Click();

  Button("SpoideButton").Click();
  EXPECT_EQ(form().CurrentCommand, -6);
  EXPECT_EQ(Prompt(), Jp("属性を取得する要素を選択して下さい"));
  ClickAt(20, 50);
  EXPECT_EQ(form().CurrentCommand, 1000);
  EXPECT_EQ(form().ChosenLineType, 3);
  EXPECT_EQ(form().ChosenWidth, 3);
  EXPECT_EQ(form().ChosenColor, 5);
  EXPECT_TRUE(Button("DashDotButton").Down());
  EXPECT_FALSE(Button("SolidButton").Down());
  EXPECT_TRUE(Button("Dot3Button").Down());
  EXPECT_TRUE(Button("Pen5Button").Down());
  EXPECT_FALSE(Button("Pen0Button").Down());
}

TEST_F(TemporaryCommandsWindow, F12TabAndTheMouseOverTheCommandTabsReachTheirSwitches) {
  NewDrawing();
  const bool shortcuts = Button("KbdShortCutButton").Down();
  Key(platform::VK_F12);
  EXPECT_NE(Button("KbdShortCutButton").Down(), shortcuts);
  Key(platform::VK_F12);
  EXPECT_EQ(Button("KbdShortCutButton").Down(), shortcuts);
  const bool autoPoint = Button("AutoPointButton").Down();
  Key(platform::VK_TAB);
  EXPECT_NE(Button("AutoPointButton").Down(), autoPoint);

  platform::PageControl& tabs = *controls().CommandPanel;
  const int before = tabs.ActivePageIndex();
  const int target = before == 2 ? 3 : 2;
  const platform::TRect r = tabs.TabRect(target);
  program_->Config().CommandTabClickCheck = true;  // tabs change only when clicked
  tabs.MouseMove(0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(tabs.ActivePageIndex(), before);
  program_->Config().CommandTabClickCheck = false;  // the mouse over a tab shows it
  tabs.MouseMove(0, (r.Left + r.Right) / 2 + 1, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(tabs.ActivePageIndex(), target);
}

TEST_F(TemporaryCommandsWindow, ABlackAndWhiteCaptureIsSavedAsBmpAndStillReachesTheClipboard) {
  NewDrawing();
  Type("0,30");
  Type("30,30");
  Key(platform::VK_ESCAPE);
  const std::string file = Path("shot.BMP");
  for (bool replace : {true, false}) {
    SCOPED_TRACE(replace);
    platform::DialogAnswer toBmp;
    toBmp.result = 101;
    toBmp.check = true;  // 白黒
    responder().QueueDialog(toBmp);
    responder().QueueDialogText(file);
    if (!replace) responder().QueueAnswer(platform::IDNO);  // keep the file written before
    platform::Clipboard().SetImage(nullptr);
    Button("CaptureButton").Click();
    ClickAt(-10, 20);
    ClickAt(40, 40);
    ASSERT_TRUE(platform::FileExists(file));
    platform::Bitmap saved;
    ASSERT_TRUE(saved.LoadFromFile(platform::ToNativePath(file)));
    EXPECT_TRUE(saved.Monochrome());
    ASSERT_TRUE(platform::Clipboard().HasImage());
    EXPECT_TRUE(platform::Clipboard().Image()->Monochrome());
    EXPECT_EQ(platform::Clipboard().Image()->Width(), saved.Width());
  }
  // The second capture asked before replacing the file.
  ASSERT_FALSE(responder().shown.empty());
  EXPECT_NE(responder().shown.back().text.find("shot.BMP"), std::string::npos);
}

}  // namespace
}  // namespace qz
