#include "shell/window/temporary_actions.h"

#include "platform/actions.h"
#include "platform/control.h"
#include "platform/keys.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/command_input.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

// The action of that name in the form's action list, made when missing.
platform::Action* ActionNamed(TMainForm& form, const char* name) {
  if (auto* a = dynamic_cast<platform::Action*>(form.FindComponent(name))) return a;
  auto* a = new platform::Action(&form);
  a->SetName(name);
  a->SetActionList(form.ActionList1);
  return a;
}

// A clipboard command from the keyboard, the menu or its button: the
// temporary command through the command action, or the button released when
// no drawing is open.
void StartClipboardCommand(const char* buttonName) {
  MainWindowControls* c = MainControls();
  if (!c) return;
  platform::ToolButton* b = c->Button(buttonName);
  if (!b) return;
  if (!c->ActiveChild) {
    b->SetDown(false);
    return;
  }
  AcCommandExecute(b);
}

}  // namespace

void InstallTemporaryActions(TMainForm& form) {
  if (!form.ActionList1 || !form.Controls) return;
  struct Clip {
    const char* Action;
    const char* Button;
    const char* Item;
    char Key;
  };
  const Clip clips[] = {{"AcCut", "ClipCutButton", "CutItem", 'X'},
                        {"AcCopy", "ClipCopyButton", "CopyItem", 'C'},
                        {"AcPaste", "ClipPasteButton", "PasteItem", 'V'}};
  for (const Clip& clip : clips) {
    platform::Action* a = ActionNamed(form, clip.Action);
    a->SetShortCut(platform::MakeShortCut(static_cast<std::uint16_t>(clip.Key), platform::ssCtrl));
    const char* button = clip.Button;
    a->OnExecute = [button](platform::Component*) { StartClipboardCommand(button); };
    a->SetEnabled(true);
    if (platform::ToolButton* b = form.Controls->Button(button))
      b->OnClick = [button](platform::Component*) { StartClipboardCommand(button); };
    if (auto* item = dynamic_cast<platform::MenuItem*>(form.FindComponent(clip.Item))) {
      item->SetAction(a);
      item->SetEnabled(true);
    }
  }
  // The frame's move button sits with the frame fields of the page panel.
  if (platform::ToolButton* move = form.Controls->Button("TitleMoveButton"))
    if (!move->Parent())
      if (auto* panel = dynamic_cast<platform::Control*>(form.FindComponent("PageInfoPanel"))) {
        move->SetBounds(136, 108, 48, 22);
        move->SetParent(panel);
      }
  // The command tabs: no change while a script runs; with the setting off,
  // the mouse over a tab brings it to the front.
  platform::PageControl* tabs = form.Controls->CommandPanel;
  tabs->OnChanging = [](platform::Component*, bool& allow) { allow = CommandPanelChanging(); };
  tabs->OnMouseMove = [tabs](platform::Component* sender, platform::ShiftState, int x, int y) {
    CommandPanelMouseMove(sender, tabs->IndexOfTabAt(x, y));
  };
  platform::Action* kbd = ActionNamed(form, "AcKbdShortCut");
  kbd->SetShortCut(platform::MakeShortCut(platform::VK_F12, 0));
  kbd->OnExecute = [](platform::Component* s) { AcKbdShortCutExecute(s); };
  kbd->SetEnabled(true);
  platform::Action* autoPoint = ActionNamed(form, "AcAutoPoint");
  autoPoint->SetShortCut(platform::MakeShortCut(platform::VK_TAB, 0));
  autoPoint->OnExecute = [](platform::Component* s) { AcAutoPointExecute(s); };
  autoPoint->SetEnabled(true);
}

}  // namespace qz
