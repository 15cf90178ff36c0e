#include "commands/tools/tool_numbers.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "files/cadpanel/cad_panel.h"
#include "files/clipboard_files.h"

namespace qz {

int ToolLinePen() {
  return MainState().ChosenColor != -1 ? MainState().ChosenColor : Settings().AutoPenLine;
}

bool WritePanelClipboardFile(const TCADPanel& panel, double scale, int pen) {
  std::vector<ClipboardStroke> strokes;
  for (int i = 0; i < panel.GetEntityCount(); ++i) {
    ClipboardStroke s;
    const int kind = panel.Entity(i).Kind;
    if (kind == PK_LINE && panel.GetLine(i, s.X1, s.Y1, s.X2, s.Y2)) {
      s.X1 *= scale, s.Y1 *= scale, s.X2 *= scale, s.Y2 *= scale;
    } else if (kind == PK_POINT && panel.GetPoint(i, s.X1, s.Y1)) {
      s.IsPoint = true;
      s.X1 *= scale, s.Y1 *= scale;
    } else {
      continue;
    }
    strokes.push_back(s);
  }
  return WriteStrokeClipboardFile(strokes, pen);
}

}  // namespace qz
