#include <gtest/gtest.h>

#include "document/document_test_fixture.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

using ViewHistory = DocumentTest;

TEST_F(ViewHistory, KeepsTheLast32Views) {
  for (int k = 0; k < 33; ++k) {  // 33 pans of 10 pixels
    doc().PushViewHistory();
    doc().ViewOffset[0] += 10;
  }
  EXPECT_EQ(doc().ViewBackCount, 32);
  for (int k = 0; k < 32; ++k) doc().ViewUndo();
  EXPECT_EQ(doc().ViewOffset[0], 10) << "the view before the second pan";
  EXPECT_EQ(responder().beeps, 0);
  doc().ViewUndo();
  EXPECT_EQ(responder().beeps, 1);
  EXPECT_EQ(doc().ViewOffset[0], 10);
}

TEST_F(ViewHistory, BackThenForwardRestoresTheExactView) {
  doc().ViewOffset = {3, -4};
  doc().Scale = 2.5;
  doc().PushViewHistory();
  doc().ViewOffset = {100, 200};
  doc().Scale = 0.125;
  doc().ViewUndo();
  EXPECT_EQ(doc().ViewOffset[0], 3);
  EXPECT_EQ(doc().ViewOffset[1], -4);
  EXPECT_EQ(doc().Scale, 2.5);
  EXPECT_EQ(scale_caption, "S 2.500");
  EXPECT_EQ(repaints.back(), 1);
  doc().ViewRedo();
  EXPECT_EQ(doc().ViewOffset[0], 100);
  EXPECT_EQ(doc().Scale, 0.125);
  EXPECT_EQ(scale_caption, "S 0.125");
  doc().ViewRedo();
  EXPECT_EQ(responder().beeps, 1);
}

TEST_F(ViewHistory, ANewViewChangeKeepsTheForwardStack) {
  doc().PushViewHistory();
  doc().ViewOffset[0] = 50;
  doc().ViewUndo();
  doc().PushViewHistory();  // a pan after stepping back
  EXPECT_EQ(doc().ViewForwardCount, 1);
}

TEST_F(ViewHistory, RestoredScaleFarTooSmallBecomesOne) {
  doc().Scale = 1e-13;
  doc().PushViewHistory();
  doc().Scale = 3;
  doc().ViewUndo();
  EXPECT_EQ(doc().Scale, 1.0);
  EXPECT_EQ(responder().beeps, 1);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, platform::Jp("Undo 何かへん？"));
  EXPECT_EQ(responder().shown[0].caption, "ViewUndo Worninng");
}

TEST_F(ViewHistory, CorruptCountsChangeNothing) {
  doc().ViewBackCount = -1;
  doc().PushViewHistory();
  EXPECT_EQ(doc().ViewBackCount, -1);
  EXPECT_EQ(responder().shown.back().caption, "Worninng");
  doc().ViewForwardCount = 40;
  doc().ViewRedo();
  EXPECT_EQ(doc().ViewForwardCount, 40);
  EXPECT_EQ(responder().shown.back().caption, "ViewRedo Worninng");
}

TEST_F(ViewHistory, StepWithACorruptCountOnTheOtherStackWritesNothingBesideIt) {
  struct Case {
    const char* name;
    std::int32_t back, forward;
    bool undo;
    const char* caption;
  };
  const Case cases[] = {
      {"redo onto a negative back stack", -1, 1, false, "ViewRedo Worninng"},
      {"undo onto a negative forward stack", 1, -1, true, "ViewUndo Worninng"},
  };
  for (const Case& c : cases) {
    doc().ViewBackCount = c.back;
    doc().ViewForwardCount = c.forward;
    doc().ViewOffset = {7, 8};
    const auto shown = responder().shown.size();
    c.undo ? doc().ViewUndo() : doc().ViewRedo();
    EXPECT_EQ(doc().ViewBackCount, c.back) << c.name;
    EXPECT_EQ(doc().ViewForwardCount, c.forward) << c.name;
    EXPECT_EQ(doc().ViewOffset[0], 7) << c.name;
    ASSERT_EQ(responder().shown.size(), shown + 1) << c.name;
    EXPECT_EQ(responder().shown.back().caption, c.caption) << c.name;
  }
}

}  // namespace
}  // namespace qz
