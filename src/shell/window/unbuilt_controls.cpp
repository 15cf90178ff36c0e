#include "shell/window/unbuilt_controls.h"

#include <string>

#include "commands/command_table.h"
#include "platform/actions.h"
#include "platform/page_control.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

// A button of the command action: one of the dispatch table's, or of the
// second set of work-offset buttons ("G55cButton" ...).
bool IsCommandButton(const platform::ToolButton& b) {
  for (const CommandEntry& e : CommandTable())
    if (b.Name() == e.ButtonName) return true;
  const std::string& n = b.Name();
  return n.size() == 10 && n.compare(0, 2, "G5") == 0 && n.compare(3, 7, "cButton") == 0;
}

void GreyOutIn(platform::Control& c, bool& anyEnabled) {
  if (auto* b = dynamic_cast<platform::ToolButton*>(&c)) {
    const bool separator = b->Style() == platform::ToolButtonStyle::tbsSeparator ||
                           b->Style() == platform::ToolButtonStyle::tbsDivider;
    if (separator) return;
    if (b->Enabled() && !ToolButtonRuns(*b)) b->SetEnabled(false);
    anyEnabled = anyEnabled || b->Enabled();
    return;
  }
  for (int i = 0; i < c.ControlCount(); ++i) GreyOutIn(*c.Controls(i), anyEnabled);
}

}  // namespace

bool ToolButtonRuns(const platform::ToolButton& b) {
  if (IsCommandButton(b)) {
    StateFunction fn = StateFunctionOf(static_cast<std::int32_t>(b.Tag()));
    return fn && fn != &NoStateFunction;
  }
  if (b.GetAction()) return static_cast<bool>(b.GetAction()->OnExecute);
  return b.OnClick || b.DropdownMenu() || b.OnStateChange || b.Style() == platform::ToolButtonStyle::tbsCheck;
}

void GreyOutUnbuiltControls(TMainForm& form) {
  bool any = false;
  GreyOutIn(static_cast<platform::Control&>(form), any);
  // A command tab none of whose buttons runs anything is greyed too (its
  // page still shows when a program step picks it).
  if (!form.Controls) return;
  platform::PageControl* tabs = form.Controls->CommandPanel;
  for (int i = 0; i < tabs->PageCount(); ++i) {
    platform::TabSheet* sheet = tabs->Pages(i);
    bool enabled = false;
    GreyOutIn(*sheet, enabled);
    sheet->SetEnabled(enabled);
  }
  // A tool-panel tab whose page is still empty is greyed as well.
  if (platform::PageControl* panel = form.ToolPanelTabs)
    for (int i = 0; i < panel->PageCount(); ++i)
      if (panel->Pages(i)->ControlCount() == 0) panel->Pages(i)->SetEnabled(false);
}

}  // namespace qz
