// The forms and controls library driven from scripts, with the platform's
// headless controls standing in for the windows.
#include <atomic>
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/std_controls.h"
#include "script/engine/script_test_host.h"

namespace qz::script {
namespace {

platform::Control* ControlOf(TestHost& host, const char* variable) {
  return GetControl(&host.Engine, host.Engine.GetVariable(variable));
}

TEST(ScriptForms, ClassesRegisterAndControlsTakeTheirParents) {
  TestHost host;
  ASSERT_EQ(host.Run("var f: TForm; b, n: TButton; l: TLabel; begin f := TForm.Create; f.Caption := 'Tool';"
                     " b := TButton.Create(f); b.Caption := 'OK'; b.SetBounds(8, 16, 75, 25);"
                     " l := TLabel.Create(f); n := TButton.Create(nil);"
                     " WriteLn(f.Caption + ' ' + b.Caption + ' ' + IntToStr(b.Left + b.Top + b.Width + b.Height)); end."),
            0)
      << host.Engine.GetErrorPos() << " " << host.Engine.GetErrorString();
  EXPECT_EQ(host.Output, "Tool OK 124\n");
  auto* form = dynamic_cast<platform::Form*>(ControlOf(host, "f"));
  ASSERT_NE(form, nullptr);
  ASSERT_NE(ControlOf(host, "b"), nullptr);
  EXPECT_EQ(ControlOf(host, "b")->Parent(), form);
  EXPECT_EQ(ControlOf(host, "n")->Parent(), nullptr);
  EXPECT_EQ(ControlOf(host, "b")->Caption(), "OK");

  TestHost bad;
  EXPECT_EQ(bad.Run("var f: TForm; l: TLabel; b: TButton; begin f := TForm.Create; l := TLabel.Create(f); b := TButton.Create(l); end."),
            -32764);
}

// A control made without Width and Height has the size of its kind (a
// button 75 x 25, an edit 121 x 21, a check box 97 x 17, a memo 185 x 89),
// not 0 x 0; sizes the script gives are kept.
TEST(ScriptForms, ControlsMadeWithoutASizeHaveTheSizeOfTheirKind) {
  TestHost host;
  ASSERT_EQ(host.Run("var f: TForm; b, s: TButton; e: TEdit; c: TCheckBox; m: TMemo;\n"
                     "procedure Show(n: string; x: TControl); begin WriteLn(n + ' ' + IntToStr(x.Width) + ' ' +"
                     " IntToStr(x.Height)); end;\n"
                     "begin f := TForm.Create; b := TButton.Create(f); e := TEdit.Create(f); c := TCheckBox.Create(f);"
                     " m := TMemo.Create(f); s := TButton.Create(f); s.Width := 40; s.Height := 30;"
                     " Show('b', b); Show('e', e); Show('c', c); Show('m', m); Show('s', s); end."),
            0)
      << host.Engine.GetErrorPos() << " " << host.Engine.GetErrorString();
  EXPECT_EQ(host.Output, "b 75 25\ne 121 21\nc 97 17\nm 185 89\ns 40 30\n");
  platform::Control* button = ControlOf(host, "b");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Width(), 75);
  EXPECT_EQ(button->Height(), 25);
}

TEST(ScriptForms, PropertiesReachTheNativeControls) {
  TestHost host;
  ASSERT_EQ(host.Run("var f: TForm; e: TEdit; c: TCheckBox; m: TMemo; begin f := TForm.Create;"
                     " f.FontStyle := fsBold + fsItalic; WriteLn(IntToStr(f.FontStyle));"
                     " f.BorderStyle := bsDialog; WriteLn(IntToStr(f.BorderStyle));"
                     " f.BorderIcons := BiSystemMenu + biMaximize; WriteLn(IntToStr(f.BorderIcons));"
                     " e := TEdit.Create(f); e.Text := 'abc'; e.ReadOnly := True; e.Enabled := False;"
                     " c := TCheckBox.Create(f); c.Checked := True; m := TMemo.Create(f); m.Text := 'x';"
                     " if c.Checked and e.ReadOnly and not e.Enabled then WriteLn(e.Text + m.Text); end."),
            0)
      << host.Engine.GetErrorPos() << " " << host.Engine.GetErrorString();
  EXPECT_EQ(host.Output, "3\n2\n5\nabcx\n");
  auto* form = dynamic_cast<platform::Form*>(ControlOf(host, "f"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Font().Style, platform::fsBold | platform::fsItalic);
  EXPECT_EQ(form->GetBorderStyle(), platform::BorderStyle::bsDialog);
  auto* edit = dynamic_cast<platform::Edit*>(ControlOf(host, "e"));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_EQ(edit->Text(), "abc");
}

TEST(ScriptForms, EventsRunScriptProcedures) {
  TestHost host;
  ASSERT_EQ(host.Run("var f: TForm; e: TEdit; allow: Boolean;\n"
                     "procedure EditDbl(Sender: TObject); begin WriteLn('dbl ' + TEdit(Sender).Text); end;\n"
                     "procedure EditKey(Sender: TObject; var Key: Char); begin if Key = 'x' then Key := #0 else Key := Uppercase(Key); end;\n"
                     "procedure FormCloseQuery(Sender: TObject; var CanClose: Boolean); begin CanClose := allow; end;\n"
                     "begin f := TForm.Create; e := TEdit.Create(f); e.Text := 'hi'; e.OnDblClick := @EditDbl;"
                     " e.OnKeyPress := @EditKey; f.OnCloseQuery := @FormCloseQuery; allow := False; end."),
            0)
      << host.Engine.GetErrorPos() << " " << host.Engine.GetErrorString();
  platform::Control* edit = ControlOf(host, "e");
  ASSERT_NE(edit, nullptr);
  edit->DblClick();
  EXPECT_EQ(host.Output, "dbl hi\n");
  EXPECT_EQ(edit->KeyPress('x'), '\0');
  EXPECT_EQ(edit->KeyPress('a'), 'A');

  auto* form = dynamic_cast<platform::Form*>(ControlOf(host, "f"));
  ASSERT_NE(form, nullptr);
  form->ShowForm();
  form->Close();
  EXPECT_TRUE(form->Visible());
  SetBoolean(host.Engine.GetVariable("allow"), true);
  form->Close();
  EXPECT_FALSE(form->Visible());
}

TEST(ScriptForms, AHookOrFlagTheHostSetsAfterTheRunServesTheEventsRunAfterIt) {
  // The run ends without a hook; the host then sets one, later a flag in
  // front of it, then lets the flag go: each event procedure run after
  // that is announced as the fields stand when it starts.
  TestHost host;
  ASSERT_EQ(host.Run("var f: TForm; e: TEdit; n: Integer;\n"
                     "procedure EditDbl(Sender: TObject); begin n := n + 1; n := n * 2; WriteLn(IntToStr(n)); end;\n"
                     "begin f := TForm.Create; e := TEdit.Create(f); e.OnDblClick := @EditDbl; n := 0; end."),
            0)
      << host.Engine.GetErrorPos();
  platform::Control* edit = ControlOf(host, "e");
  ASSERT_NE(edit, nullptr);
  int calls = 0;
  std::atomic<bool> wanted{false};
  host.Engine.OnRunLine = [&](void*, TScPasScript*, int) {
    ++calls;
    wanted = false;
    return 0;
  };
  edit->DblClick();
  const int everyStatement = calls;
  EXPECT_GE(everyStatement, 3);  // the procedure's three statements at least
  calls = 0;
  {
    std::atomic<bool> flag{false};
    host.Engine.RunLineWanted = &flag;
    edit->DblClick();
    EXPECT_EQ(calls, 0);  // lowered: not looked at
    flag = true;
    edit->DblClick();
    EXPECT_EQ(calls, everyStatement);  // raised all along (the hook lowers another flag)
    calls = 0;
    host.Engine.RunLineWanted = &wanted;
    wanted = true;
    edit->DblClick();
    EXPECT_EQ(calls, 1);  // raised once, lowered by the hook
    host.Engine.RunLineWanted = nullptr;
  }
  calls = 0;
  edit->DblClick();
  EXPECT_EQ(calls, everyStatement);
  EXPECT_EQ(host.Output, "2\n6\n14\n30\n62\n");
}

TEST(ScriptForms, MethodsNeedAConstructedControlAndEverythingGoesAtCleanup) {
  TestHost host;
  EXPECT_EQ(host.Run("type TMy = class(TButton) public constructor Make; end;\nconstructor TMy.Make; begin end;\n"
                     "var m: TMy; i: Integer; begin m := TMy.Make; i := m.Left; end."),
            -32764);

  const int before = platform::Screen::FormCount();
  TestHost run;
  ASSERT_EQ(run.Run("var f, g: TForm; b: TButton; begin f := TForm.Create; g := TForm.Create; b := TButton.Create(f);"
                    " g.Free; end."),
            0)
      << run.Engine.GetErrorPos();
  EXPECT_EQ(platform::Screen::FormCount(), before + 1);
  run.Engine.Cleanup();
  EXPECT_EQ(platform::Screen::FormCount(), before);
  EXPECT_TRUE(run.Engine.Resources.empty());
}

}  // namespace
}  // namespace qz::script
