// Multi-line notes as a user makes and changes them in the running
// program: the note tab's button, a click for the position, the lines typed
// into the multi-line text dialog; then the drawing saved, opened again and
// painted.
#include <gtest/gtest.h>

#include <string>

#include "platform/form.h"
#include "shell/drawing/draw_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

class MultiNoteWindow : public testing_support::DrawWindowTest {
 protected:
  template <class T>
  static T* In(platform::Form& f, const char* name) {
    return dynamic_cast<T*>(f.FindComponent(name));
  }
  // The dialog's answer: `text` in the memo, the alignment button, then OK
  // or Cancel.
  void Answer(const std::string& text, const char* alignButton, bool ok) {
    responder().QueueModal([=](platform::Form& f) {
      In<platform::Memo>(f, "Memo")->SetAllText(text);
      In<platform::ToolButton>(f, alignButton)->Click();
      In<platform::Button>(f, ok ? "OkButton" : "CancelButton")->Click();
      return platform::mrNone;
    });
  }
};

TEST_F(MultiNoteWindow, PlacedChangedSavedReopenedAndDrawn) {
  TMDIChild& doc = NewDrawing();
  controls().TextSizeCombo->SetText("5");
  StartCommand(kTextTab, "MultiTextButton");
  EXPECT_EQ(form().CurrentCommand, 5150);
  EXPECT_EQ(Prompt(), Jp("マルチ注記配置座標を入力して下さい"));
  Answer("ignored", "SpeedButton1", false);
  Type("20,20");
  EXPECT_EQ(doc.ElementCount, 0);  // cancelled
  Answer("HOLE\r\n4-M6", "SpeedButton2", true);
  Type("20,20");
  ASSERT_EQ(doc.ElementCount, 1);
  const tgDrawBase& m = doc.Elements[0];
  EXPECT_EQ(m.Kind, EK_MULTI_TEXT);
  EXPECT_EQ(doc.ElementString(m.Str1), "HOLE\r\n4-M6");
  EXPECT_EQ(m.MultiText.LineCount, 2);
  EXPECT_EQ(m.MultiText.Align, 1);
  EXPECT_DOUBLE_EQ(m.MultiText.Size, 5);
  EXPECT_EQ(Prompt(), Jp("マルチ注記配置座標を入力して下さい"));

  StartCommand(kTextTab, "TextChengeButton");
  Answer("HOLES\r\n4-M6\r\nDEPTH 12", "SpeedButton3", true);
  ClickAt(22, 18);
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str1), "HOLES\r\n4-M6\r\nDEPTH 12");
  EXPECT_EQ(doc.Elements[0].MultiText.LineCount, 3);
  EXPECT_EQ(doc.Elements[0].MultiText.Align, 2);

  TMDIChild* back = SaveCloseAndReopen("multi.ra8");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->ElementCount, 1);
  EXPECT_EQ(back->Elements[0].Kind, EK_MULTI_TEXT);
  EXPECT_EQ(back->ElementString(back->Elements[0].Str1), "HOLES\r\n4-M6\r\nDEPTH 12");
  EXPECT_EQ(back->Elements[0].MultiText.LineCount, 3);
  EXPECT_EQ(back->Elements[0].MultiText.Align, 2);
  // The note is painted: ink somewhere in the box its three lines fill.
  Surface().Repaint();
  int inked = 0;
  for (double x = 0; x <= 40; x += 1)
    for (double y = 0; y <= 30; y += 1) inked += InkAt(x, y) ? 1 : 0;
  EXPECT_GT(inked, 20);
}

}  // namespace
}  // namespace qz
