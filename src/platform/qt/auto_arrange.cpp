#include <algorithm>
#include <vector>

#include "platform/containers.h"
#include "platform/form.h"
#include "platform/graphic_controls.h"
#include "platform/list_controls.h"
#include "platform/qt/adapter.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_editor.h"

namespace platform::qt {
namespace {

// A sensible size for a control that was given none.
void DefaultSize(Control& c, int& w, int& h) {
  w = 220;
  h = 23;
  if (dynamic_cast<Label*>(&c)) {
    w = std::max(c.Width(), 60);
    h = std::max(c.Height(), 15);
  } else if (dynamic_cast<CheckBox*>(&c) || dynamic_cast<RadioButton*>(&c)) {
    h = 20;
  } else if (dynamic_cast<Memo*>(&c) || dynamic_cast<ListBox*>(&c) || dynamic_cast<TextEditor*>(&c)) {
    h = 80;
  } else if (auto* g = dynamic_cast<RadioGroup*>(&c)) {
    int rows = (g->Items().Count() + g->Columns() - 1) / std::max(1, g->Columns());
    h = 24 + 20 * std::max(1, rows);
  } else if (dynamic_cast<StringGrid*>(&c) || dynamic_cast<PaintBox*>(&c) || dynamic_cast<Image*>(&c)) {
    h = 120;
  } else if (dynamic_cast<Panel*>(&c) || dynamic_cast<GroupBox*>(&c)) {
    h = 60;
  }
  if (c.Width() > 0) w = c.Width();
  if (c.Height() > 0 && !dynamic_cast<Label*>(&c)) h = c.Height();
}

}  // namespace

void AutoArrange(Form& form) {
  std::vector<Control*> controls;
  for (int i = 0; i < form.ControlCount(); ++i) {
    Control* c = form.Controls(i);
    if (c->GetAlign() != Align::alNone) continue;
    // A form whose controls were placed keeps its own layout.
    if (c->Left() != 0 || c->Top() != 0) return;
    controls.push_back(c);
  }
  if (controls.empty()) return;
  std::vector<Button*> buttons;
  int y = 10, right = 0;
  for (Control* c : controls) {
    if (auto* b = dynamic_cast<Button*>(c)) {
      buttons.push_back(b);
      continue;
    }
    int w, h;
    DefaultSize(*c, w, h);
    c->SetBounds(10, y, w, h);
    y += h + 6;
    right = std::max(right, 10 + w);
  }
  int row_width = static_cast<int>(buttons.size()) * 81;
  int width = std::max({right + 10, row_width + 16, form.ClientWidth()});
  int x = width - 10 - row_width + 6;
  for (Button* b : buttons) {
    b->SetBounds(x, y + 6, 75, 25);
    x += 81;
  }
  int height = y + (buttons.empty() ? 4 : 41);
  form.SetClientSize(width, std::max(height, form.ClientHeight()));
}

}  // namespace platform::qt
