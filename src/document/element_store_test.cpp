#include <gtest/gtest.h>

#include "document/document_test_fixture.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

using ElementStore = DocumentTest;

TEST_F(ElementStore, NewDrawingStartsEmptyWithOnePageAndTheCommandStarted) {
  EXPECT_EQ(doc().ElementCount, 0);
  ASSERT_EQ(doc().PageCount(), 1);
  EXPECT_EQ(doc().Pages[0].Name, "Page0");
  ASSERT_EQ(doc().LayerCount(), 1);
  EXPECT_EQ(doc().Pages[0].Layers[0].Name, "Layer0");
  EXPECT_EQ(doc().Pages[0].Paper, 3);
  EXPECT_EQ(doc().Pages[0].Orientation, 1);
  EXPECT_EQ(doc().Scale, 1.0);
  EXPECT_EQ(doc().Grid, 5.0);
  EXPECT_EQ(doc().PickState, -1);
  EXPECT_EQ(doc().MovingElement, -1);
  EXPECT_EQ(doc().Header.CreateDate, 0.0);
  EXPECT_EQ(scale_caption, "S 1.000");
  EXPECT_EQ(command_events, std::vector<int>{-1});
}

TEST_F(ElementStore, FirstElementGetsIndexZeroAndAZeroFilledSlot) {
  EXPECT_EQ(doc().AppendElement(), 0);
  EXPECT_EQ(status9, "L      1");
  const tgDrawBase& e = el(0);
  EXPECT_EQ(ElementImage(e), ElementImage(tgDrawBase{}));
}

TEST_F(ElementStore, The10001stAppendGrowsOnceAndKeepsIndices) {
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(doc().AppendElement(), i);
  el(5).Color = 7;
  EXPECT_EQ(doc().Elements.GrowCount(), 1u);
  EXPECT_EQ(doc().Elements.Length(), 10000u);
  EXPECT_EQ(doc().AppendElement(), 10000);
  EXPECT_EQ(doc().Elements.GrowCount(), 2u);
  EXPECT_EQ(doc().Elements.Length(), 20000u);
  EXPECT_EQ(el(5).Color, 7);
  EXPECT_EQ(status9, "L  10001");
}

TEST_F(ElementStore, FailedGrowthShowsTheMessageAndChangesNothing) {
  doc().Elements.SetMaxLength(10000);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(doc().AppendElement(), i);
  EXPECT_EQ(doc().AppendElement(), -1);
  EXPECT_EQ(doc().ElementCount, 10000);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, "Failed to acquire memory for the DB.");
  // An adder then adds nothing and leaves no string behind.
  EXPECT_EQ(doc().AddText(1, 0, 0, 0, 3, "abc", "", 0, 0), -1);
  EXPECT_EQ(doc().StringCount, 0);
}

TEST_F(ElementStore, StringTable) {
  EXPECT_EQ(doc().AppendString(""), -1);
  EXPECT_EQ(doc().StringCount, 0);
  EXPECT_EQ(doc().AppendString("abc"), 0);
  EXPECT_EQ(doc().AppendString("abc"), 1) << "entries are never shared";
  EXPECT_EQ(doc().ElementString(1), "abc");
  EXPECT_EQ(doc().ElementString(-1), "");
  EXPECT_EQ(doc().ElementString(99), "") << "an index outside the table reads as empty";

  doc().Strings.SetMaxLength(10000);
  for (int i = 2; i < 10000; ++i) doc().AppendString("x");
  EXPECT_EQ(doc().AppendString("y"), -1);
  EXPECT_EQ(responder().shown.back().text, "Failed to acquire memory for the DB.");
}

TEST_F(ElementStore, DefaultPensFollowTheChosenColourOrTheSettings) {
  main_->ChosenColor = -1;
  EXPECT_EQ(doc().DefaultLinePen(), 0);
  EXPECT_EQ(doc().DefaultDimPen(), 3);
  EXPECT_EQ(doc().DefaultTextPen(), 12);
  EXPECT_EQ(doc().DefaultMarkPen(), 9);
  main_->ChosenColor = 5;
  EXPECT_EQ(doc().DefaultLinePen(), 5);
  EXPECT_EQ(doc().DefaultDimPen(), 5);
  EXPECT_EQ(doc().DefaultTextPen(), 5);
  EXPECT_EQ(doc().DefaultMarkPen(), 5);
}

TEST_F(ElementStore, LiveElementCountSeesOnlyLiveElementsOfTheCurrentLayer) {
  doc().AddLayer("");
  doc().AddPoint(0, 0, 0, 0);
  const int deleted = doc().AddPoint(0, 1, 0, 0);
  el(deleted).Deleted = 1;
  doc().CurrentLayer = 1;
  doc().AddPoint(0, 2, 0, 0);
  doc().CurrentLayer = 0;
  EXPECT_EQ(doc().LiveElementCount(), 1);
  doc().CurrentLayer = 1;
  EXPECT_EQ(doc().LiveElementCount(), 1);
}

}  // namespace
}  // namespace qz
