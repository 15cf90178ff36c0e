#include "shell/window/temporary_actions.h"

#include "commands/command_protocol.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/clipboard.h"
#include "platform/control.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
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

// While the running command waits for a text (a note's text, a name), the
// clipboard's keys work on that text in the command box, as they do in any
// text box: Ctrl+V adds the clipboard's text (its first line: the box holds
// one) and gives the box the keyboard, Enter then takes it; Ctrl+C copies
// and Ctrl+X cuts the box's text. True when the key was taken so; the
// elements' clipboard commands would end the command that waits.
bool ClipboardKeyOnText(char key) {
  MainWindowControls* c = MainControls();
  if (!c || !c->ActiveChild || !(c->ActiveChild->InputFlags & IF_TEXT)) return false;
  platform::ComboBox& box = *c->InputComboBox;
  platform::ClipboardBackend& clipboard = platform::Clipboard();
  if (key == 'V') {
    std::string text = clipboard.HasText() ? clipboard.Text() : std::string();
    text = text.substr(0, text.find_first_of("\r\n"));
    box.SetText(box.Text() + text);
    FocusInputBox(true);
    return true;
  }
  if (!box.Text().empty()) clipboard.SetText(box.Text());
  if (key == 'X') box.SetText(std::string());
  return true;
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
    const char key = clip.Key;
    a->OnExecute = [button, key](platform::Component*) {
      if (!ClipboardKeyOnText(key)) StartClipboardCommand(button);
    };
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
