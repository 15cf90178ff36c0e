// The form panel alone (a form found by name or caption becomes its child
// without border or menu and goes back as it was) and on the real main
// window, where the information tab hosts the calculator.
#include "shell/window/form_panel.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/application.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

using platform::BevelCut;
using platform::BorderStyle;

class FormPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Application::Reset();
    host = std::make_unique<platform::Form>();
    host->SetClientSize(400, 300);
    panel = new TFormPanel(host.get());
    panel->SetParent(host.get());
    panel->SetBounds(10, 10, 200, 120);
  }
  std::unique_ptr<platform::Form> MakeForm(const char* name, const char* caption) {
    auto f = std::make_unique<platform::Form>();
    f->SetName(name);
    f->SetCaption(caption);
    f->SetBorderStyle(BorderStyle::bsDialog);
    f->SetBorderIcons(platform::biSystemMenu);
    f->SetBounds(50, 60, 90, 40);
    return f;
  }
  std::unique_ptr<platform::Form> host;
  TFormPanel* panel = nullptr;
};

TEST_F(FormPanelTest, HostsTheNamedFormAndGivesItBackWhenAnotherComes) {
  auto menu_form = MakeForm("CalcForm", "Calc");
  auto* menu = new platform::MainMenu(menu_form.get());
  menu_form->SetMenu(menu);
  auto other = MakeForm("Other", "Second");

  panel->SetFormName("CalcForm");
  ASSERT_EQ(panel->HostedForm(), menu_form.get());
  EXPECT_EQ(menu_form->Parent(), panel);
  EXPECT_TRUE(menu_form->Visible());
  EXPECT_EQ(menu_form->GetBorderStyle(), BorderStyle::bsNone);
  EXPECT_EQ(menu_form->BorderIcons(), 0u);
  EXPECT_EQ(menu_form->Menu(), nullptr);
  // A raised outer bevel takes one pixel on each side.
  EXPECT_EQ(menu_form->BoundsRect().Left, 1);
  EXPECT_EQ(menu_form->BoundsRect().Top, 1);
  EXPECT_EQ(menu_form->Width(), 198);
  EXPECT_EQ(menu_form->Height(), 118);
  EXPECT_EQ(panel->FormName(), "CalcForm");
  EXPECT_EQ(panel->FormCaption(), "Calc");

  // Resizing the panel resizes the form; with no bevels it fills the panel.
  panel->SetBevelOuter(BevelCut::bvNone);
  panel->SetBounds(10, 10, 300, 150);
  EXPECT_EQ(menu_form->BoundsRect().Left, 0);
  EXPECT_EQ(menu_form->Width(), 300);
  EXPECT_EQ(menu_form->Height(), 150);

  panel->SetFormCaption("Second");
  EXPECT_EQ(panel->HostedForm(), other.get());
  EXPECT_EQ(menu_form->Parent(), nullptr);
  EXPECT_FALSE(menu_form->Visible());
  EXPECT_EQ(menu_form->GetBorderStyle(), BorderStyle::bsDialog);
  EXPECT_EQ(menu_form->BorderIcons(), platform::biSystemMenu);
  EXPECT_EQ(menu_form->Menu(), menu);
  EXPECT_EQ(other->Parent(), panel);
}

TEST_F(FormPanelTest, UnknownDestroyedOrOwnFormsLeaveThePanelEmpty) {
  auto a = MakeForm("Same", "first");
  auto b = MakeForm("Same", "second");
  panel->SetFormName("Same");
  EXPECT_EQ(panel->HostedForm(), b.get()) << "the last screen form of that name";

  panel->SetFormName("Nothing");
  EXPECT_EQ(panel->HostedForm(), nullptr);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(panel->FormName(), "Nothing");

  panel->SetFormCaption("no such caption");
  EXPECT_EQ(panel->HostedForm(), nullptr);
  EXPECT_EQ(panel->FormCaption(), "") << "the caption is cleared when nothing is hosted";

  host->SetName("Host");
  panel->SetFormName("Host");
  EXPECT_EQ(panel->HostedForm(), nullptr) << "the panel's own form";

  // A hosted form that is destroyed is never touched again.
  panel->SetFormName("Same");
  ASSERT_EQ(panel->HostedForm(), b.get());
  b.reset();
  EXPECT_EQ(panel->HostedForm(), nullptr);
  EXPECT_EQ(panel->ControlCount(), 0);
  EXPECT_EQ(panel->FormName(), "Same");
  panel->SetFormName("Same");
  EXPECT_EQ(panel->HostedForm(), a.get());
}

TEST_F(FormPanelTest, DestroyingThePanelGivesTheFormBack) {
  auto f = MakeForm("CalcForm", "Calc");
  panel->SetFormName("CalcForm");
  ASSERT_EQ(f->Parent(), panel);
  delete panel;
  EXPECT_EQ(f->Parent(), nullptr);
  EXPECT_EQ(f->GetBorderStyle(), BorderStyle::bsDialog);
  EXPECT_FALSE(f->Visible());
}

using testing_support::ProgramWindowTest;

TEST_F(ProgramWindowTest, InformationTabHostsTheCalculatorForm) {
  auto* panel = dynamic_cast<TFormPanel*>(FindMainComponent(form(), "FormPanel1"));
  ASSERT_NE(panel, nullptr);
  auto* calc = dynamic_cast<platform::Form*>(FindMainComponent(form(), "CalcForm"));
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(panel->HostedForm(), calc);
  EXPECT_EQ(calc->Parent(), panel);
  EXPECT_EQ(panel->Parent()->Name(), "InfoTab");
  EXPECT_TRUE(calc->Visible());
  EXPECT_EQ(calc->GetBorderStyle(), BorderStyle::bsNone);
  EXPECT_EQ(calc->Width(), panel->Width());
  EXPECT_EQ(calc->Height(), panel->Height());
  EXPECT_EQ(dynamic_cast<platform::Label*>(FindMainComponent(form(), "LED"))->Parent(), calc);
}

}  // namespace
}  // namespace qz
