// The wiring of the whole main window, started as the program starts it:
// every enabled menu item, tool button, tab and shortcut reaches real code
// (a command button a state function other than the do-nothing one, any
// other control a handler, an action, a drop-down menu or a mirror the
// commands read), and every control that is greyed out is in one table
// below with its reason. The top-level README's list of greyed-out
// controls is that table's unbuilt part, word for word.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_input.h"
#include "shell/drawing/drawing_window.h"
#include "shell/files/file_commands.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/unbuilt_controls.h"

namespace qz {
namespace {

// ---------------------------------------------------------------------------
// The table of greyed-out controls: one row per control, grouped by what
// builds it. A row names the control (tool button, menu item or tab sheet)
// and either the subject of the issue that builds its code, or, for a
// control the window greys while it has nothing to act on, why.
// When a control becomes real, delete its row (the test says which).

struct Greyed {
  const char* Control;
  const char* Reason;
  bool Unbuilt = true;  ///< false: greyed by the window's state, not for want of code
};

// Who builds what is not built yet (the README's list names these subjects).

const Greyed kGreyed[] = {
    // --- Main window tools and view commands (issue 12)
    // --- Temporaries, element clipboard, title-frame commands, screen capture and the option menus (issue 13)
    // --- Main-window dialogs and panels: settings dialog, editor tab, small dialogs, old-file conversion (issue 15)
    // --- Japanese and shop-floor formats: JWW, SXF, BMI and NC program import (issue 18)
    // --- The remaining drawing commands: angle and tangent lines, tangent circles, symbols, annotations, surface marks, raster images, hatching (issue 19)
    // --- Text and conversion tools: outline text, stroke-font text, image tracing, projection (issue 20)
    // --- Dimensions and measurement, the rest (issue 21)
    // --- CAD library DXF reader for damaged DXF files (issue 28)
    // --- greyed by the window's state: enabled when there is something to act on
    {"RepeatButton", "enabled while a repeat value is offered", false},
    {"FileSaveButton", "enabled while the drawing has unsaved changes", false},
    {"AcFileSaveItem", "enabled while the drawing has unsaved changes", false},
    {"AcFileSave", "enabled while the drawing has unsaved changes", false},
    {"UndoButton", "enabled while the drawing has a step to undo", false},
    {"UndoItem", "enabled while the drawing has a step to undo", false},
    {"AcUndo", "enabled while the drawing has a step to undo", false},
    {"RedoButton", "enabled while the drawing has a step to redo", false},
    {"RedoItem", "enabled while the drawing has a step to redo", false},
    {"AcRedo", "enabled while the drawing has a step to redo", false},
    {"PageUpdatingButton", "enabled once the page settings were edited", false},
};

// ---------------------------------------------------------------------------

struct Control {
  std::string Name;
  std::string Row;      // the name its table row goes by
  std::string Kind;     // "button", "menu item", "tab", "shortcut"
  std::string Caption;  // for messages
  bool Enabled = false;
  bool Real = false;    // reaches code that does something
};

bool ItemRuns(const platform::MenuItem& i) {
  if (i.GetAction()) return static_cast<bool>(i.GetAction()->OnExecute);
  return static_cast<bool>(i.OnClick);
}

std::string Utf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

// Every control a user can reach in the form (and its pop-up menus).
class Survey {
 public:
  void Form(platform::Form& form) {
    Walk(form, true);
    for (int i = 0; i < form.ComponentCount(); ++i) Menus(*form.Components(i));
  }
  void Components(platform::Component& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) Menus(*owner.Components(i));
  }
  std::vector<Control> Found;

 private:
  void Add(const std::string& name, const char* kind, const std::string& caption, bool enabled, bool real) {
    if (name.empty()) return;
    for (const Control& c : Found)
      if (c.Name == name) return;
    Found.push_back({name, name, kind, Utf8(caption), enabled, real});
  }
  void Walk(platform::Control& c, bool shown) {
    shown = shown && c.Visible();
    if (auto* b = dynamic_cast<platform::ToolButton*>(&c)) {
      const bool separator = b->Style() == platform::ToolButtonStyle::tbsSeparator ||
                             b->Style() == platform::ToolButtonStyle::tbsDivider;
      if (shown && !separator) Add(b->Name(), "button", b->Caption(), b->Enabled(), ToolButtonRuns(*b));
    }
    if (auto* pc = dynamic_cast<platform::PageControl*>(&c)) {
      for (int i = 0; i < pc->PageCount(); ++i) {
        platform::TabSheet* sheet = pc->Pages(i);
        if (!shown || !sheet->TabVisible()) continue;
        // A tab reaches something when its page holds a control that does.
        const std::size_t before = Found.size();
        // (Only the active page is visible; the others show when picked.)
        for (int k = 0; k < sheet->ControlCount(); ++k) Walk(*sheet->Controls(k), true);
        bool any = false;
        for (std::size_t k = before; k < Found.size(); ++k) any = any || (Found[k].Enabled && Found[k].Real);
        // Panels of the tool panel show information: a page with no button is
        // real when it holds other controls.
        if (Found.size() == before) any = sheet->ControlCount() > 0;
        Add(sheet->Name(), "tab", sheet->Caption(), sheet->Enabled(), any);
      }
      return;
    }
    for (int i = 0; i < c.ControlCount(); ++i) Walk(*c.Controls(i), shown);
  }
  void Items(platform::MenuItem& parent) {
    for (int i = 0; i < parent.Count(); ++i) {
      platform::MenuItem* item = parent.Items(i);
      if (!item->Visible() || item->IsLine()) continue;
      if (item->Count() > 0) {
        Items(*item);
        continue;
      }
      Add(item->Name(), "menu item", item->Caption(), item->Enabled(), ItemRuns(*item));
    }
  }
  void Menus(platform::Component& c) {
    if (auto* m = dynamic_cast<platform::Menu*>(&c)) Items(*m->Items());
    if (auto* list = dynamic_cast<platform::ActionList*>(&c)) {
      for (int i = 0; i < list->ActionCount(); ++i) {
        platform::Action* a = list->Actions(i);
        if (!a->GetShortCut() && a->SecondaryShortCuts.empty()) continue;
        Add(a->Name(), "shortcut", a->Caption(), a->Enabled(), static_cast<bool>(a->OnExecute));
      }
    }
  }
};

class Wiring : public testing_support::ProgramWindowTest {
 protected:
  // The window as a user has it after File > New and one line drawn.
  std::vector<Control> SurveyWindow() {
    platform::Action* fileNew = dynamic_cast<platform::Action*>(form().FindComponent("AcFileNew"));
    EXPECT_TRUE(fileNew && fileNew->Execute());
    TMDIChild* doc = ActiveDrawingWindow();
    EXPECT_NE(doc, nullptr);
    // The idle update sets the actions' enabled states.
    platform::UpdateActionsOf(form());
    Survey s;
    s.Form(form());
    s.Components(*form().Controls);
    if (doc) {
      if (TDrawingWindow* w = DrawingWindowOf(*doc)) s.Form(*w);
      if (DrawingInput* in = InputOf(*doc)) {
        s.Components(*in);
        // The drawing window's shortcuts are on while the shortcut switch is
        // (as it is at start); one that starts a command button reaches what
        // the button reaches and goes by the button's row.
        for (Control& c : s.Found) {
          if (c.Kind != "shortcut") continue;
          for (const ShortCutEntry& e : ShortCutTable()) {
            if (c.Name != e.ActionName) continue;
            c.Enabled = true;
            if (!*e.ButtonName) continue;
            platform::ToolButton* b = form().Controls->Button(e.ButtonName);
            EXPECT_NE(b, nullptr) << e.ButtonName;
            if (!b) continue;
            c.Row = b->Name();
            c.Enabled = b->Enabled();
            c.Real = c.Real && ToolButtonRuns(*b);
          }
        }
      }
    }
    return s.Found;
  }
};

const Greyed* RowOf(const std::string& name) {
  for (const Greyed& g : kGreyed)
    if (name == g.Control) return &g;
  return nullptr;
}

TEST_F(Wiring, EveryEnabledControlReachesCodeAndEveryGreyedOneIsInTheTable) {
  const std::vector<Control> controls = SurveyWindow();
  ASSERT_GT(controls.size(), 200u);
  std::set<std::string> seen;
  for (const Control& c : controls) {
    seen.insert(c.Row);
    const Greyed* row = RowOf(c.Row);
    if (c.Enabled) {
      EXPECT_TRUE(c.Real) << c.Kind << " " << c.Name << " (" << c.Caption
                          << ") is enabled but runs nothing: grey it out and give it a row";
      EXPECT_EQ(row, nullptr) << c.Kind << " " << c.Name << " (" << c.Caption
                              << ") is enabled now: delete its row";
    } else {
      EXPECT_NE(row, nullptr) << c.Kind << " " << c.Name << " (" << c.Caption
                              << ") is greyed out without a row in the table";
    }
  }
  for (const Greyed& g : kGreyed)
    EXPECT_TRUE(seen.count(g.Control)) << g.Control << " has a row but no such control is shown";
}

// The README's list of greyed-out controls is the table's unbuilt part:
// one line per subject, naming its controls in table order.
TEST_F(Wiring, ReadmeListsTheGreyedOutControls) {
  std::vector<std::pair<std::string, std::vector<std::string>>> expected;
  for (const Greyed& g : kGreyed) {
    if (!g.Unbuilt) continue;
    if (expected.empty() || expected.back().first != g.Reason) expected.push_back({g.Reason, {}});
    expected.back().second.push_back(g.Control);
  }
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(in) << "README.md";
  std::string line;
  bool inList = false;
  std::vector<std::pair<std::string, std::vector<std::string>>> listed;
  while (std::getline(in, line)) {
    if (line.rfind("<!-- greyed-out controls", 0) == 0) {
      inList = true;
      continue;
    }
    if (inList && line.rfind("<!-- end", 0) == 0) break;
    if (!inList) continue;
    static const std::regex entry(R"(- (.+): (.+)\.)");
    std::smatch m;
    if (!std::regex_match(line, m, entry)) continue;
    std::vector<std::string> names;
    std::stringstream ss(m[2].str());
    for (std::string n; std::getline(ss, n, ',');) names.push_back(n.substr(n.find_first_not_of(' ')));
    listed.push_back({m[1].str(), names});
  }
  ASSERT_TRUE(inList) << "README.md has no list of greyed-out controls";
  EXPECT_EQ(listed, expected) << "the README's list of greyed-out controls differs from the wiring table";
}

}  // namespace
}  // namespace qz
