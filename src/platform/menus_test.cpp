#include "platform/menus.h"

#include <gtest/gtest.h>

#include "platform/actions.h"
#include "platform/keys.h"
#include "platform/application.h"
#include "platform/containers.h"
#include "platform/form.h"
#include "platform/std_controls.h"
#include "platform/tool_bar.h"

namespace platform {
namespace {

TEST(MenuTest, ItemsInsertAfterAnItemInItsParentAndDeleteCleanly) {
  Form f;
  auto* menu = new MainMenu(&f);
  auto* file = new MenuItem(&f);
  menu->Items()->Add(file);
  auto* open = new MenuItem(&f);
  auto* sep = new MenuItem(&f);
  sep->SetCaption("-");
  auto* exit = new MenuItem(&f);
  for (MenuItem* i : {open, sep, exit}) file->Add(i);
  auto* recent = new MenuItem(&f);
  recent->SetCaption("&1 a.ra8");
  file->Insert(sep->MenuIndex() + 1, recent);
  EXPECT_EQ(file->IndexOf(recent), 2);
  EXPECT_EQ(exit->MenuIndex(), 3);
  EXPECT_TRUE(sep->IsLine());
  file->Delete(2);
  EXPECT_EQ(file->Count(), 3);
  delete open;  // destroying an item takes it out of its parent
  EXPECT_EQ(file->Items(0), sep);
}

TEST(MenuTest, RadioItemsExcludeEachOtherInTheirGroup) {
  Form f;
  auto* root = new MenuItem(&f);
  std::vector<MenuItem*> items;
  for (int i = 0; i < 3; ++i) {
    auto* it = new MenuItem(&f);
    it->SetRadioItem(true);
    it->SetGroupIndex(i < 2 ? 1 : 2);
    root->Add(it);
    items.push_back(it);
  }
  items[2]->SetChecked(true);
  items[0]->SetChecked(true);
  items[1]->SetChecked(true);
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  EXPECT_TRUE(items[2]->Checked());
}

TEST(MenuTest, RightClickPopsUpTheControlsMenuAtItsScreenPoint) {
  Form f;
  auto* panel = new Panel(&f);
  panel->SetParent(&f);
  panel->SetBounds(10, 20, 100, 100);
  auto* popup = new PopupMenu(&f);
  panel->SetPopupMenu(popup);
  int popups = 0;
  popup->OnPopup = [&](Component*) { ++popups; };
  panel->MouseDown(MouseButton::mbLeft, ssLeft, 5, 5);
  panel->MouseDown(MouseButton::mbRight, ssRight, 5, 5);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(popup->PopupComponent(), panel);
  EXPECT_EQ(popup->LastPopupPoint(), (TPoint{15, 25}));
}

TEST(ActionTest, LinkedClientsFollowTheActionAndRunIt) {
  Form f;
  auto* list = new ActionList(&f);
  auto* act = new Action(list);
  auto* button = new Button(&f);
  auto* tool = new ToolButton(&f);
  auto* item = new MenuItem(&f);
  button->SetAction(act);
  tool->SetAction(act);
  item->SetAction(act);
  std::vector<Component*> senders;
  act->OnExecute = [&](Component* s) { senders.push_back(s); };
  act->SetCaption("Undo");
  act->SetHint("undo hint");
  act->SetEnabled(false);
  EXPECT_EQ(button->Caption(), "Undo");
  EXPECT_EQ(item->Caption(), "Undo");
  EXPECT_EQ(tool->Hint(), "undo hint");
  EXPECT_FALSE(tool->Enabled());
  item->Click();
  EXPECT_TRUE(senders.empty());
  act->SetEnabled(true);
  button->Click();
  tool->Click();
  item->Click();
  EXPECT_EQ(senders, (std::vector<Component*>{button, tool, item}));
  delete act;  // the clients forget it
  button->Click();
  EXPECT_EQ(button->GetAction(), nullptr);
}

TEST(ActionTest, UpdateDecidesWhetherExecuteRuns) {
  Form f;
  auto* list = new ActionList(&f);
  auto* act = new Action(list);
  bool drawing_open = false;
  int runs = 0;
  act->OnUpdate = [&](Component*) { act->SetEnabled(drawing_open); };
  act->OnExecute = [&](Component*) { ++runs; };
  EXPECT_FALSE(act->Execute());
  drawing_open = true;
  UpdateActionsOf(f);
  EXPECT_TRUE(act->Enabled());
  EXPECT_TRUE(act->Execute());
  EXPECT_EQ(runs, 1);
}

TEST(ActionTest, IdleUpdateKeepsLinkedClientsInStepAndLeavesTheirHints) {
  Application::Reset();
  Form f;
  Application::SetMainForm(&f);
  auto* list = new ActionList(&f);
  auto* act = new Action(list);
  auto* tool = new ToolButton(&f);
  auto* item = new MenuItem(&f);
  tool->SetHint("Undo|the last step");
  tool->SetAction(act);
  item->SetAction(act);
  int steps = 0;
  act->OnUpdate = [&](Component*) { act->SetEnabled(steps > 0); };
  act->SetShortCut(TextToShortCut("Ctrl+Z"));
  EXPECT_EQ(item->GetShortCut(), TextToShortCut("Ctrl+Z")) << "the item shows the key";
  Application::ProcessMessages();
  EXPECT_FALSE(tool->Enabled());
  EXPECT_FALSE(item->Enabled());
  steps = 1;
  Application::ProcessMessages();  // the idle update after the pending work
  EXPECT_TRUE(tool->Enabled());
  EXPECT_TRUE(item->Enabled());
  EXPECT_EQ(tool->Hint(), "Undo|the last step") << "an action without a hint keeps the button's";
  Application::SetMainForm(nullptr);
  Application::Reset();
}

}  // namespace
}  // namespace platform
