#include "platform/std_controls.h"

#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "platform/containers.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"

namespace platform {
namespace {

TEST(CheckBoxTest, SettingCheckedFiresOnClickOnlyOnAChange) {
  Form f;
  auto* c = new CheckBox(&f);
  int clicks = 0;
  c->OnClick = [&](Component*) { ++clicks; };
  c->SetChecked(true);
  c->SetChecked(true);
  c->Click();
  EXPECT_FALSE(c->Checked());
  EXPECT_EQ(clicks, 2);
  c->SetEnabled(false);
  c->Click();
  EXPECT_EQ(clicks, 2);
}

TEST(RadioButtonTest, CheckingOneUnchecksItsSiblingsOnly) {
  Form f;
  auto* group = new Panel(&f);
  group->SetParent(&f);
  auto* a = new RadioButton(&f);
  auto* b = new RadioButton(&f);
  auto* other = new RadioButton(&f);
  a->SetParent(group);
  b->SetParent(group);
  other->SetParent(&f);
  other->SetChecked(true);
  a->Click();
  b->Click();
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(other->Checked());
}

TEST(EditTest, TypingHonoursReadOnlyMaxLengthAndDoubleByteCharacters) {
  Form f;
  auto* e = new Edit(&f);
  int changes = 0;
  e->OnChange = [&](Component*) { ++changes; };
  e->SetMaxLength(5);
  e->Type(Jp("あい") + "xyz");  // 4 bytes, then one byte fits
  EXPECT_EQ(e->Text(), Jp("あい") + "x");
  e->KeyPress('\b');
  e->KeyPress('\b');  // removes the whole double-byte character
  EXPECT_EQ(e->Text(), Jp("あ"));
  e->SetReadOnly(true);
  e->Type("q");
  EXPECT_EQ(e->Text(), Jp("あ"));
  EXPECT_EQ(changes, 5);
}

TEST(EditTest, MaxLengthCutsAPasteAtACharacterBoundary) {
  Form f;
  auto* e = new Edit(&f);
  e->SetMaxLength(3);
  e->SetSelText(Jp("あい"));  // 4 bytes: only the first character fits
  EXPECT_EQ(e->Text(), Jp("あ"));
}

TEST(EditTest, EditMaskRefusesCharactersItsPositionDoesNotAllow) {
  Form f;
  auto* e = new Edit(&f);
  e->SetEditMask("!99-LL;1;_");
  e->Type("1a2-xY3");
  EXPECT_EQ(e->Text(), "12-xY");
  e->SetText("");
  e->Type("34ab");  // the literal "-" comes in by itself
  EXPECT_EQ(e->Text(), "34-ab");
}

TEST(EditTest, PastingIntoAMaskedEditTypesThroughTheMask) {
  Form f;
  auto* e = new Edit(&f);
  e->SetEditMask("!99-LL;1;_");
  Clipboard().SetText("1x2ab9");
  e->KeyDown('V', ssCtrl);
  EXPECT_EQ(e->Text(), "12-ab");
  e->SelectAll();
  e->KeyDown('X', ssCtrl);
  EXPECT_EQ(e->Text(), "");
  EXPECT_EQ(Clipboard().Text(), "12-ab");
  // A double-byte character needs two positions that take any character.
  e->SetEditMask("CC9;1;_");
  e->Type(Jp("漢") + Jp("字") + "7");
  EXPECT_EQ(e->Text(), Jp("漢") + "7");
}

TEST(EditTest, ArrowsStepOverWholeDoubleByteCharacters) {
  Form f;
  auto* e = new Edit(&f);
  e->SetText("a" + Jp("漢") + "b");
  e->SetSelStart(1);
  e->KeyDown(VK_RIGHT, 0);
  EXPECT_EQ(e->SelStart(), 3);
  e->KeyDown(VK_LEFT, 0);
  EXPECT_EQ(e->SelStart(), 1);
}

TEST(SpinEditTest, ValueStaysInItsRangeAndArrowsStep) {
  Form f;
  auto* s = new SpinEdit(&f);
  s->SetMinValue(10);
  s->SetMaxValue(10000);
  s->SetValue(5);
  EXPECT_EQ(s->Value(), 10);
  s->SetIncrement(100);
  s->KeyDown(VK_UP, 0);
  EXPECT_EQ(s->Text(), "110");
  s->SetText("abc");
  EXPECT_EQ(s->Value(), 10);
  s->SetText("20000");
  EXPECT_EQ(s->Value(), 10000);
}

TEST(MemoTest, LinesAndTypingStayInStepAndFireOnChange) {
  Form f;
  auto* m = new Memo(&f);
  int changes = 0;
  m->OnChange = [&](Component*) { ++changes; };
  m->Lines().Add("one");
  m->Type("\r\ntwo");
  EXPECT_EQ(m->Lines().Count(), 2);
  EXPECT_EQ(m->AllText(), "one\r\ntwo");
  m->SetAllText("a\nb\r\nc\r\n");
  EXPECT_EQ(m->Lines().Count(), 3);
  EXPECT_GT(changes, 0);
}

TEST(ComboBoxTest, UserChoiceFiresEventsButSettingItemIndexDoesNot) {
  Form f;
  auto* c = new ComboBox(&f);
  c->Items().Assign({"A4", "A3"});
  std::string log;
  c->OnChange = [&](Component*) { log += "change "; };
  c->OnSelect = [&](Component*) { log += "select "; };
  c->SetItemIndex(1);
  EXPECT_EQ(c->Text(), "A3");
  EXPECT_EQ(log, "");
  c->Select(0);
  EXPECT_EQ(log, "change select ");
  c->TypeText("A3");
  EXPECT_EQ(c->ItemIndex(), 1);
  c->Items().Delete(1);
  EXPECT_EQ(c->ItemIndex(), -1);
  c->SetStyle(ComboStyle::csDropDownList);
  c->TypeText("free");
  EXPECT_NE(c->Text(), "free");
}

TEST(RadioGroupTest, SettingItemIndexFiresOnClickAndColumnsLayOutTopToBottom) {
  Form f;
  auto* g = new RadioGroup(&f);
  g->Items().Assign({"50", "100", "200", "500", "1000"});
  g->SetColumns(2);
  g->SetBounds(0, 0, 216, 80);
  int clicks = 0;
  g->OnClick = [&](Component*) { ++clicks; };
  g->SetItemIndex(3);
  g->SetItemIndex(3);
  g->ClickItem(9);  // out of range: none
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(g->ItemIndex(), -1);
  // Three rows: item 3 opens the second column.
  EXPECT_EQ(g->ItemRect(3).Left, 8 + 100);
  EXPECT_EQ(g->ItemRect(3).Top, 16);
  EXPECT_EQ(g->ItemRect(2).Top, 16 + 2 * 20);
}

TEST(ListBoxTest, ItemAtPosFollowsTheTopIndex) {
  Form f;
  auto* l = new ListBox(&f);
  l->SetBounds(0, 0, 100, 100);
  l->Items().Assign({"a", "b", "c", "d"});
  l->SetTopIndex(2);
  EXPECT_EQ(l->ItemAtPos({5, 3}), 2);
  EXPECT_EQ(l->ItemAtPos({5, 40}), -1);
  l->ClickItem(3);
  EXPECT_EQ(l->ItemIndex(), 3);
}

TEST(ToolButtonTest, GroupedButtonsStayDownUntilAnotherOfTheGroupGoesDown) {
  Form f;
  auto* bar = new ToolBar(&f);
  bar->SetParent(&f);
  auto* line = new ToolButton(&f);
  auto* circle = new ToolButton(&f);
  auto* other = new ToolButton(&f);
  for (auto* b : {line, circle, other}) b->SetParent(bar);
  line->SetGroupIndex(1);
  circle->SetGroupIndex(1);
  other->SetGroupIndex(2);
  other->SetDown(true);
  int clicks = 0;
  line->OnClick = [&](Component*) { ++clicks; };
  line->Click();
  line->Click();  // stays down: no AllowAllUp
  EXPECT_TRUE(line->Down());
  circle->SetDown(true);
  EXPECT_FALSE(line->Down());
  EXPECT_TRUE(other->Down());
  EXPECT_EQ(clicks, 2);
  circle->SetAllowAllUp(true);
  circle->Click();
  EXPECT_FALSE(circle->Down());
  EXPECT_EQ(circle->Left(), bar->ButtonWidth());
}

TEST(SpeedButtonTest, WithoutAGroupAClickDoesNotLatch) {
  Form f;
  auto* b = new SpeedButton(&f);
  b->Click();
  EXPECT_FALSE(b->Down());
  b->SetGroupIndex(5);
  b->SetAllowAllUp(true);
  b->Click();
  EXPECT_TRUE(b->Down());
  b->Click();
  EXPECT_FALSE(b->Down());
}

TEST(PageControlTest, UserTabChangeAsksOnChangingAndSkipsHiddenTabs) {
  Form f;
  auto* pc = new PageControl(&f);
  pc->SetParent(&f);
  pc->SetBounds(0, 0, 300, 200);
  std::vector<TabSheet*> sheets;
  for (const char* cap : {"Point", "Line", "Circle"}) {
    auto* s = new TabSheet(&f);
    s->SetCaption(cap);
    s->SetPageControl(pc);
    sheets.push_back(s);
  }
  EXPECT_EQ(pc->ActivePage(), sheets[0]);
  EXPECT_FALSE(sheets[1]->Visible());
  sheets[1]->SetTabVisible(false);
  bool allow = false;
  int changes = 0;
  pc->OnChanging = [&](Component*, bool& a) { a = allow; };
  pc->OnChange = [&](Component*) { ++changes; };
  EXPECT_FALSE(pc->ClickTab(1));
  allow = true;
  EXPECT_TRUE(pc->ClickTab(1));  // the second visible tab is "Circle"
  EXPECT_EQ(pc->ActivePage(), sheets[2]);
  EXPECT_EQ(changes, 1);
  TRect r = pc->TabRect(1);
  EXPECT_EQ(pc->IndexOfTabAt(r.Left + 1, 5), 1);
  EXPECT_EQ(pc->IndexOfTabAt(r.Right + 500, 5), -1);
  pc->SetActivePageIndex(0);
  EXPECT_EQ(changes, 1);
  EXPECT_STREQ(pc->ClassName(), "TPageControl");
  delete sheets[0];
  EXPECT_EQ(pc->PageCount(), 2);
}

TEST(StatusBarTest, PanelsKeepTheirTextsAndFindThePanelAtX) {
  Form f;
  auto* bar = new StatusBar(&f);
  for (int i = 0; i < 12; ++i) bar->Panels().Add()->SetWidth(40);
  bar->Panels()[9]->SetText("L      3");
  EXPECT_EQ(bar->Panels()[9]->Text(), "L      3");
  EXPECT_EQ(bar->PanelAt(85), 2);
  EXPECT_EQ(bar->PanelAt(5000), 11);
}

TEST(SplitterTest, DraggingResizesTheNeighbourDockedBeforeIt) {
  Form f;
  auto* left = new Panel(&f);
  left->SetParent(&f);
  left->SetWidth(200);
  left->SetAlign(Align::alLeft);
  auto* split = new Splitter(&f);
  split->SetParent(&f);
  auto* client = new Panel(&f);
  client->SetParent(&f);
  client->SetAlign(Align::alClient);
  f.SetClientSize(800, 600);
  EXPECT_EQ(split->Left(), 200);
  split->DragBy(-250);
  EXPECT_EQ(left->Width(), split->MinSize());
  split->DragBy(70);
  EXPECT_EQ(left->Width(), split->MinSize() + 70);
  EXPECT_EQ(client->Left(), left->Width() + split->Width());
}

TEST(LabelTest, AutoSizeFollowsTheCaption) {
  Form f;
  auto* l = new Label(&f);
  l->SetCaption("ABCD");
  EXPECT_EQ(l->Width(), 28);
  l->SetCaption("A\r\nBB");
  EXPECT_EQ(l->Height(), 30);
  l->SetBounds(5, 6, 0, 0);  // placing it keeps the fitted size
  EXPECT_EQ(l->BoundsRect(), (TRect{5, 6, 19, 36}));
}

}  // namespace
}  // namespace platform
