#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "document/document_test_fixture.h"
#include "document/element_count.h"
#include "platform/application.h"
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

// A window system that does nothing: with one installed, additions queue
// the count's showing for the message loop.
class QuietWidgetset : public platform::WidgetsetHooks {
 public:
  void ShowForm(platform::Form&) override {}
  void HideForm(platform::Form&) override {}
  void ControlAdded(platform::Control&) override {}
  void TimerChanged(platform::Timer&) override {}
  void ProcessEvents() override {}
  void CursorChanged(int) override {}
  void ShowPopup(platform::PopupMenu&, int, int) override {}
  void ShowFindDialog(platform::FindDialog&, bool) override {}
};

TEST_F(ElementStore, UnderAWindowSystemTheCountIsMadeOncePerPassOfTheMessageLoop) {
  QuietWidgetset widgetset;
  platform::Application::SetWidgetset(&widgetset);
  struct Restore {
    ~Restore() { platform::Application::SetWidgetset(nullptr); }
  } restore;
  int texts = 0;
  std::string shown_first;
  DocumentHooks h = RecordingHooks();
  h.SetStatusPanelText = [&](int panel, const std::string& text) {
    if (panel != 9) return;
    if (texts++ == 0) shown_first = text;
    status9 = text;
  };
  auto window = std::make_unique<TMDIChild>(h);
  platform::Application::ProcessMessages();
  texts = 0;
  status9.clear();
  // A burst of additions shows nothing until the loop runs, then the last
  // count once.
  for (int i = 0; i < 25000; ++i) ASSERT_EQ(window->AppendElement(), i);
  EXPECT_EQ(texts, 0);
  platform::Application::ProcessMessages();
  EXPECT_EQ(status9, "L  25000");
  EXPECT_EQ(texts, 1);
  // The next additions show their count at the next pass; two windows
  // adding in turn each show their own.
  auto second = std::make_unique<TMDIChild>(h);
  platform::Application::ProcessMessages();
  texts = 0;
  window->AppendElement();
  second->AppendElement();
  window->AppendElement();
  platform::Application::ProcessMessages();
  EXPECT_EQ(texts, 2);
  EXPECT_EQ(status9, "L      1");  // the second window's call was queued last
  EXPECT_EQ(shown_first, "L  25002");
  // A window closed before its call runs: the call shows the count it noted
  // without touching the window.
  window->AppendElement();
  window.reset();
  platform::Application::ProcessMessages();
  EXPECT_EQ(status9, "L  25003");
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
  doc().SetDeleted(deleted, true);
  doc().CurrentLayer = 1;
  doc().AddPoint(0, 2, 0, 0);
  doc().CurrentLayer = 0;
  EXPECT_EQ(doc().LiveElementCount(), 1);
  doc().CurrentLayer = 1;
  EXPECT_EQ(doc().LiveElementCount(), 1);
}

// A window's own state (its element count, what its commands keep) lives
// and dies with it: a window made later in the very memory of a closed one
// starts with none of the closed one's.
TEST(WindowState, AWindowInTheMemoryOfAClosedOneStartsWithNoneOfItsState) {
  struct Marker {
    int value = 0;
  };
  alignas(TMDIChild) unsigned char memory[sizeof(TMDIChild)];
  auto* first = new (memory) TMDIChild();
  for (int i = 0; i < 10; ++i) first->AddLine(0, 0, 1, 0, i, 10, i, 0);
  for (int i = 0; i < 4; ++i) first->SetDeleted(i, true);
  ShowElementCount(*first);
  EXPECT_EQ(ShownElementCount(*first), 6);
  first->Own<Marker>().value = 7;
  first->~TMDIChild();
  auto* second = new (memory) TMDIChild();
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_EQ(second->Own<Marker>().value, 0);
  for (int i = 0; i < 10; ++i) second->AddLine(0, 0, 1, 0, i, 10, i, 0);
  EXPECT_EQ(ShownElementCount(*second), 10);
  second->~TMDIChild();
}

}  // namespace
}  // namespace qz
