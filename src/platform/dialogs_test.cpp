#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Dialogs, DefaultAnswerFollowsButtonSetAndDefaultButton) {
  struct Case { unsigned flags; int answer; };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.flags), c.answer) << c.flags;
}

TEST(Dialogs, ResponderRecordsAndAnswersFromQueue) {
  TestResponder& r = HeadlessResponder();
  r.QueueAnswer(IDNO);
  EXPECT_EQ(MessageBox("Save?", "Title", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox("Again?", "Title", MB_YESNO), IDYES);  // queue empty: default
  ASSERT_EQ(r.shown.size(), 2u);
  EXPECT_EQ(r.shown[0].text, "Save?");
  EXPECT_EQ(r.shown[1].caption, "Title");
  Beep();
  EXPECT_EQ(r.beeps, 1);
}

TEST(Dialogs, InstalledBackendTakesOver) {
  TestResponder other;
  SetDialogBackend(&other);
  MessageBox("x", "y", MB_OK);
  SetDialogBackend(nullptr);
  EXPECT_EQ(other.shown.size(), 1u);
  EXPECT_TRUE(HeadlessResponder().shown.empty());
}

}  // namespace
}  // namespace platform
