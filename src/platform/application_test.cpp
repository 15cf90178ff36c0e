#include "platform/application.h"

#include <gtest/gtest.h>

#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/graphic_controls.h"
#include "platform/timer.h"

namespace platform {
namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Reset(); }
  void TearDown() override { Application::Reset(); }
};

TEST_F(ApplicationTest, TimersFireInTimeOrderOnlyWhenTheClockAdvances) {
  Form f;
  auto* slow = new Timer(&f);
  slow->SetInterval(25);
  auto* fast = new Timer(&f);
  fast->SetInterval(10);
  auto* off = new Timer(&f);
  off->SetInterval(5);
  off->SetEnabled(false);
  std::string log;
  slow->OnTimer = [&](Component*) { log += "S"; };
  fast->OnTimer = [&](Component*) { log += "F"; };
  off->OnTimer = [&](Component*) { log += "X"; };
  Application::ProcessMessages();
  EXPECT_EQ(log, "");
  Application::AdvanceTime(30);
  EXPECT_EQ(log, "FFSF");
  EXPECT_EQ(Application::Now(), 30);
}

TEST_F(ApplicationTest, OneShotTimerThatDisablesItselfFiresOnce) {
  Form f;
  auto* t = new Timer(&f);
  t->SetEnabled(false);
  t->SetInterval(10);
  int fired = 0;
  t->OnTimer = [&](Component*) {
    ++fired;
    t->SetEnabled(false);
  };
  t->SetEnabled(true);
  Application::AdvanceTime(100);
  EXPECT_EQ(fired, 1);
}

TEST_F(ApplicationTest, ProcessMessagesRunsQueuedCallsAndRequestedPaintsOnce) {
  Form f;
  auto* box = new PaintBox(&f);
  int paints = 0;
  std::string order;
  box->OnPaint = [&](Component*) {
    ++paints;
    order += "P";
  };
  box->Invalidate();
  box->Invalidate();
  Application::QueueCall([&] {
    order += "1";
    Application::QueueCall([&] { order += "2"; });
  });
  EXPECT_EQ(paints, 0);
  Application::ProcessMessages();
  EXPECT_EQ(order, "12P");
  EXPECT_EQ(paints, 1);
}

TEST_F(ApplicationTest, DestroyedControlIsNotPaintedLater) {
  Form f;
  auto* box = new PaintBox(&f);
  box->Invalidate();
  delete box;
  Application::ProcessMessages();  // must not touch the deleted box
  SUCCEED();
}

TEST_F(ApplicationTest, CursorTableKeepsProgramCursors) {
  Screen::SetCursorShape(4, "CROSSCURSOR", {15, 15});
  EXPECT_EQ(Screen::CursorShape(4), "CROSSCURSOR");
  EXPECT_EQ(Screen::CursorShape(99), "");
  Screen::SetCursor(crHourGlass);
  EXPECT_EQ(Screen::Cursor(), crHourGlass);
}

TEST(CommonDialogTest, FileDialogAnswersAddTheDefaultExtensionAndCancelKeepsTheName) {
  auto& r = HeadlessResponder();
  SaveDialog d(nullptr);
  d.Filter = "Script (*.pas)|*.pas";
  d.DefaultExt = ".pas";
  d.FileName = "noname.pas";
  r.QueueDialogCancel();
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.FileName, "noname.pas");
  r.QueueDialogText("/tmp/dir.v2/run", 1);
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName, "/tmp/dir.v2/run.pas");
  r.QueueDialogText("/tmp/run.txt", 2);
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(d.FileName, "/tmp/run.txt");
  EXPECT_EQ(d.FilterIndex, 2);
  ASSERT_EQ(r.file_dialogs.size(), 3u);
  EXPECT_EQ(r.file_dialogs[0].kind, FileDialogRequest::Save);
  EXPECT_EQ(r.file_dialogs[0].default_ext, "pas");
  EXPECT_FALSE(d.Execute());  // nothing queued: the user cancels
}

TEST(CommonDialogTest, InputQueryKeepsTheValueOnCancelAndCutsAnswersAt255Bytes) {
  auto& r = HeadlessResponder();
  std::string v = "10";
  TPoint near{100, 200};
  r.QueueDialogCancel();
  EXPECT_FALSE(InputQuery("QZ", "scale", v, &near));
  EXPECT_EQ(v, "10");
  ASSERT_EQ(r.input_queries.size(), 1u);
  EXPECT_TRUE(r.input_queries[0].placed);
  EXPECT_EQ(r.input_queries[0].position, near);
  r.QueueDialogText(std::string(300, 'x'));
  EXPECT_TRUE(InputQuery("QZ", "scale", v));
  EXPECT_EQ(v.size(), 255u);
}

TEST(CommonDialogTest, TaskDialogReportsTheCommandLinkAndTheCheckBox) {
  auto& r = HeadlessResponder();
  TaskDialog t(nullptr);
  t.Buttons = {{"Open", 100}, {"Skip", 101}};
  t.VerificationText = "Always";
  DialogAnswer a;
  a.result = 101;
  a.check = true;
  r.QueueDialog(a);
  EXPECT_TRUE(t.Execute());
  EXPECT_EQ(t.ModalResult, 101);
  EXPECT_TRUE(t.VerificationChecked);
  EXPECT_FALSE(t.Execute());
  EXPECT_EQ(t.ModalResult, mrCancel);
}

TEST(CommonDialogTest, ReplaceDialogPressesSetTheirOptionsBeforeTheEvent) {
  ReplaceDialog d(nullptr);
  d.Options = frDown | frMatchCase;
  unsigned seen = 0;
  d.OnReplace = [&](Component*) { seen = d.Options; };
  d.PressReplace(true);
  EXPECT_EQ(seen, frDown | frMatchCase | frReplaceAll);
  d.PressReplace(false);
  EXPECT_EQ(seen, frDown | frMatchCase | frReplace);
}

}  // namespace
}  // namespace platform
