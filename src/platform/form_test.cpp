#include "platform/form.h"

#include <gtest/gtest.h>

#include "platform/actions.h"
#include "platform/application.h"
#include "platform/common_dialogs.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/std_controls.h"

namespace platform {
namespace {

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Reset(); }
  void TearDown() override { Application::Reset(); }
  TestResponder& responder() { return HeadlessResponder(); }
};

// A small dialog: an edit with OK and Cancel buttons.
struct NameDialog : Form {
  Edit* NameEdit;
  Button* OkButton;
  Button* CancelButton;
  explicit NameDialog(Component* owner = nullptr) : Form(owner) {
    SetName("NameDialog");
    NameEdit = new Edit(this);
    NameEdit->SetParent(this);
    OkButton = new Button(this);
    OkButton->SetParent(this);
    OkButton->SetModalResult(mrOk);
    OkButton->SetDefault(true);
    CancelButton = new Button(this);
    CancelButton->SetParent(this);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetCancel(true);
  }
};

TEST_F(FormTest, ModalResultComesFromTheResponderCallbackThatFillsTheForm) {
  NameDialog dlg;
  responder().QueueModal([](Form& f) {
    auto& d = static_cast<NameDialog&>(f);
    d.NameEdit->SetFocus();
    d.NameEdit->Type("Page3");
    d.OkButton->Click();
    return mrNone;
  });
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_EQ(dlg.NameEdit->Text(), "Page3");
  EXPECT_FALSE(dlg.Visible());
  ASSERT_EQ(responder().modal_forms.size(), 1u);
  EXPECT_EQ(responder().modal_forms[0], "NameDialog");
}

TEST_F(FormTest, UnansweredModalFormIsCancelled) {
  NameDialog dlg;
  EXPECT_EQ(dlg.ShowModal(), mrCancel);
}

TEST_F(FormTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
  NameDialog dlg;
  responder().QueueModal([](Form& f) {
    static_cast<NameDialog&>(f).NameEdit->KeyDown(VK_RETURN, 0);
    return mrNone;
  });
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  responder().QueueModal([](Form& f) {
    static_cast<NameDialog&>(f).NameEdit->KeyDown(VK_ESCAPE, 0);
    return mrNone;
  });
  EXPECT_EQ(dlg.ShowModal(), mrCancel);
}

TEST_F(FormTest, CloseQueryThatRefusesKeepsTheModalFormOpenForTheNextAnswer) {
  NameDialog dlg;
  int asked = 0;
  dlg.OnCloseQuery = [&](Component*, bool& can_close) {
    ++asked;
    can_close = !static_cast<NameDialog&>(dlg).NameEdit->Text().empty();
  };
  responder().QueueModal(mrOk);  // refused: the name is empty
  responder().QueueModal([](Form& f) {
    static_cast<NameDialog&>(f).NameEdit->SetText("x");
    return mrOk;
  });
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheProgramUnlessTheCloseQueryRefuses) {
  Form main;
  Application::SetMainForm(&main);
  main.ShowForm();
  bool allow = false;
  main.OnCloseQuery = [&](Component*, bool& c) { c = allow; };
  main.Close();
  EXPECT_FALSE(Application::Terminated());
  EXPECT_TRUE(main.Visible());
  allow = true;
  main.Close();
  EXPECT_TRUE(Application::Terminated());
}

TEST_F(FormTest, CloseWithCaFreeReleasesTheFormAtTheNextProcessMessages) {
  auto* f = new Form();
  f->ShowForm();
  f->OnClose = [](Component*, CloseAction& a) { a = CloseAction::caFree; };
  int before = Screen::FormCount();
  f->Close();
  EXPECT_EQ(Screen::FormCount(), before);
  Application::ProcessMessages();
  EXPECT_EQ(Screen::FormCount(), before - 1);
}

TEST_F(FormTest, MdiChildrenActivateCascadeTileAndLeaveTheFrame) {
  Form frame;
  frame.SetFormStyle(FormStyle::fsMDIForm);
  frame.SetClientSize(800, 600);
  Application::SetMainForm(&frame);
  std::vector<std::string> log;
  auto make = [&](const char* name) {
    auto* c = new Form(&frame);
    c->SetName(name);
    c->SetFormStyle(FormStyle::fsMDIChild);
    c->OnActivate = [&log, name](Component*) { log.push_back(std::string("+") + name); };
    c->OnDeactivate = [&log, name](Component*) { log.push_back(std::string("-") + name); };
    c->ShowForm();
    return c;
  };
  Form* a = make("a");
  Form* b = make("b");
  EXPECT_EQ(frame.MDIChildCount(), 2);
  EXPECT_EQ(frame.ActiveMDIChild(), b);
  EXPECT_EQ(log, (std::vector<std::string>{"+a", "-a", "+b"}));
  frame.Cascade();
  EXPECT_EQ(a->Left(), 0);
  EXPECT_EQ(b->Left(), 24);
  EXPECT_EQ(b->Width(), 600);
  frame.Tile();
  EXPECT_EQ(b->Top(), 300);
  EXPECT_EQ(b->Height(), 300);
  frame.MinimizeAll();
  EXPECT_EQ(a->GetWindowState(), WindowState::wsMinimized);
  // Minimised windows keep their restored bounds and line up as icons.
  EXPECT_EQ(b->Top(), 300);
  EXPECT_EQ(b->Height(), 300);
  EXPECT_EQ(a->IconIndex(), 0);
  EXPECT_EQ(b->IconIndex(), 1);
  // Cascade brings every minimised window back, in the client area that
  // a docked bar leaves.
  auto* bar = new Panel(&frame);
  bar->SetParent(&frame);
  bar->SetHeight(100);
  bar->SetAlign(Align::alTop);
  EXPECT_EQ(frame.MDIClientRect(), (TRect{0, 100, 800, 600}));
  frame.Cascade();
  EXPECT_EQ(a->GetWindowState(), WindowState::wsNormal);
  EXPECT_EQ(b->GetWindowState(), WindowState::wsNormal);
  EXPECT_EQ(a->IconIndex(), -1);
  EXPECT_EQ(b->Height(), 375);
  frame.MinimizeAll();
  frame.Tile();
  EXPECT_EQ(a->GetWindowState(), WindowState::wsNormal);
  EXPECT_EQ(b->Top(), 250);
  delete bar;
  delete b;
  EXPECT_EQ(frame.MDIChildCount(), 1);
  EXPECT_EQ(frame.ActiveMDIChild(), a);
}

TEST_F(FormTest, AlignDocksTopBottomLeftRightThenClient) {
  Form f;
  auto* top = new Panel(&f);
  auto* bottom = new Panel(&f);
  auto* left = new Panel(&f);
  auto* client = new Panel(&f);
  for (Panel* p : {top, bottom, left, client}) p->SetParent(&f);
  top->SetHeight(30);
  bottom->SetHeight(20);
  left->SetWidth(100);
  client->SetAlign(Align::alClient);
  left->SetAlign(Align::alLeft);
  bottom->SetAlign(Align::alBottom);
  top->SetAlign(Align::alTop);
  f.SetClientSize(400, 300);
  EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 400, 30}));
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 280, 400, 300}));
  EXPECT_EQ(left->BoundsRect(), (TRect{0, 30, 100, 280}));
  EXPECT_EQ(client->BoundsRect(), (TRect{100, 30, 400, 280}));
  top->Hide();
  EXPECT_EQ(client->BoundsRect(), (TRect{100, 0, 400, 280}));
}

TEST_F(FormTest, ActionShortcutsRunBeforeTheControlUnlessTheUpdateDisablesThem) {
  Form f;
  auto* list = new ActionList(&f);
  auto* redo = new Action(list);
  redo->SetShortCut(TextToShortCut("Ctrl+A"));
  auto* select_all = new Action(list);
  select_all->SetShortCut(TextToShortCut("Ctrl+Alt+A"));
  auto* edit = new Edit(&f);
  edit->SetParent(&f);
  int redo_runs = 0, select_runs = 0, edit_keys = 0;
  bool edit_has_focus_rule = false;
  redo->OnExecute = [&](Component*) { ++redo_runs; };
  redo->OnUpdate = [&](Component*) { redo->SetEnabled(!(edit_has_focus_rule && edit->Focused())); };
  select_all->OnExecute = [&](Component*) { ++select_runs; };
  edit->OnKeyDown = [&](Component*, std::uint16_t&, ShiftState) { ++edit_keys; };
  edit->SetFocus();
  edit->KeyDown('A', ssCtrl);
  edit->KeyDown('A', ssCtrl | ssAlt);
  EXPECT_EQ(redo_runs, 1);
  EXPECT_EQ(select_runs, 1);
  EXPECT_EQ(edit_keys, 0);
  edit_has_focus_rule = true;
  edit->KeyDown('A', ssCtrl);
  EXPECT_EQ(redo_runs, 1);
  EXPECT_EQ(edit_keys, 1);
}

TEST_F(FormTest, KeyPreviewLetsTheFormSwallowKeysFirst) {
  Form f;
  f.SetKeyPreview(true);
  auto* edit = new Edit(&f);
  edit->SetParent(&f);
  f.OnKeyPress = [](Component*, char& k) {
    if (k == 'x') k = 0;
  };
  edit->Type("axb");
  EXPECT_EQ(edit->Text(), "ab");
}

TEST_F(FormTest, DroppedFilesReachTheFormOnlyWhenItAcceptsThem) {
  Form f;
  std::vector<std::string> got;
  f.OnDropFiles = [&](Component*, const std::vector<std::string>& files) { got = files; };
  f.DropFiles({"a.ra8"});
  EXPECT_TRUE(got.empty());
  f.SetAcceptFiles(true);
  f.DropFiles({"a.ra8", "b.dxf", "c.ra8"});
  EXPECT_EQ(got, (std::vector<std::string>{"a.ra8", "b.dxf", "c.ra8"}));
}

TEST_F(FormTest, PlacedFormStaysTenPixelsInsideTheScreenEdges) {
  Screen::SetSize(1024, 768);
  Form f;
  f.SetBounds(0, 0, 200, 100);
  f.PlaceAt({1004, 700});
  EXPECT_EQ(f.Left(), 1024 - 200 - 10);
  EXPECT_EQ(f.Top(), 768 - 100 - 10);
  f.PlaceAt({30, 40});
  EXPECT_EQ(f.Left(), 30);
  EXPECT_EQ(f.Top(), 40);
}

TEST_F(FormTest, FocusMovesWithEnterAndExitAndForgetsDestroyedControls) {
  Form f;
  auto* a = new Edit(&f);
  auto* b = new Edit(&f);
  a->SetParent(&f);
  b->SetParent(&f);
  std::string log;
  a->OnExit = [&](Component*) { log += "a-"; };
  b->OnEnter = [&](Component*) { log += "b+"; };
  a->SetFocus();
  b->SetFocus();
  EXPECT_EQ(log, "a-b+");
  EXPECT_TRUE(b->Focused());
  delete b;
  EXPECT_EQ(f.ActiveControl(), nullptr);
}

TEST_F(FormTest, FocusIsInOnePlaceBetweenTheMdiFrameAndItsChildren) {
  Form frame;
  frame.SetFormStyle(FormStyle::fsMDIForm);
  Application::SetMainForm(&frame);
  auto* box = new Edit(&frame);
  box->SetParent(&frame);
  bool boxFocused = false;
  box->OnEnter = [&](Component*) { boxFocused = true; };
  box->OnExit = [&](Component*) { boxFocused = false; };
  auto* child = new Form(&frame);
  child->SetFormStyle(FormStyle::fsMDIChild);
  child->ShowForm();
  auto* paint = new Edit(child);
  paint->SetParent(child);
  box->SetFocus();
  EXPECT_TRUE(boxFocused);
  paint->SetFocus();
  EXPECT_FALSE(boxFocused) << "the child's control took the focus from the frame's";
  EXPECT_EQ(frame.ActiveControl(), nullptr);
  EXPECT_TRUE(paint->Focused());
  box->SetFocus();
  EXPECT_TRUE(boxFocused) << "entering the box again is seen";
  EXPECT_FALSE(paint->Focused());
  Application::SetMainForm(nullptr);
}

}  // namespace
}  // namespace platform
