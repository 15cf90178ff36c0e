// Symbols: the lines, circles, arcs and texts of a ".QS7" symbol file,
// scaled, turned about the registration origin and moved to the element's
// position. The file is looked up at every expansion (through the file
// cache, which reads it again whenever it changed on disk).
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "files/symbol_file.h"
#include "render/dim_expansion_common.h"
#include "render/dim_working_sizes.h"
#include "render/display_list.h"
#include "render/render_state.h"
#include "render/element_expansions.h"
#include "render/file_cache.h"
#include "render/screen_pen.h"
#include "render/screen_text.h"
#include "appstate/settings_state.h"

namespace qz {

using namespace expansion;

namespace {

// Role colours in which a symbol is drawn whole (erasing, trapped, hit,
// another page); any other pen gives way to the records' own colours.
bool IsRoleColour(int colour) {
  return colour == PAL_BACKGROUND || colour == PAL_TRAP || colour == PAL_HIT ||
         colour == PAL_BACK_PAGE;
}

}  // namespace

void ExpandSymbol(TMDIChild& window, double x, double y, double angle, double scale,
                  std::string_view name, bool keepPen) {
  const int caller_colour = *RendererOf(window).PenColor;
  const bool keep_colour = keepPen || IsRoleColour(caller_colour);
  ClearDrawBuf(window);

  const std::string shown_path =
      Settings().SymbolFolder + "\\" + std::string(name);
  // Names come from drawing files: only files inside the symbol folder are read.
  const std::optional<std::string> path = SymbolFilePath(name);
  const auto data = path ? CachedFileBytes(*path) : nullptr;
  if (!data) {
    AddTextEntry(window, {x, y}, 0.0, window.DimWorkingSizes[DWS_CHAR_SIZE], shown_path, false);
    return;
  }
  std::vector<SymbolItem> items;
  if (!ParseSymbolFile(data->data(), data->size(), SymbolFormat::V7, items)) {
    DrawBufText(window, x, y, 0.0, 1.0, shown_path, false);
    return;
  }

  const bool turned = angle != 0;
  const double c = turned ? std::cos(angle) : 1.0;
  const double s = turned ? std::sin(angle) : 0.0;
  auto place = [&](double px, double py) -> tgDPoint {
    if (!turned) return {px * scale + x, py * scale + y};
    return {(px * c - py * s) * scale + x, (px * s + py * c) * scale + y};
  };
  const double dim_scale = CurrentPageDimScale(window);
  // The records' pens go into the list as stored: the screen narrows them
  // for thin display (and treats construction lines) when it draws the
  // list, while printing, PDF and DXF take them whole.
  ScreenRenderer& pen = RendererOf(window);
  for (const SymbolItem& it : items) {
    *pen.PenColor = keep_colour ? caller_colour : it.Color;
    *pen.PenLineType = it.LineType;
    *pen.PenWidth = it.Width;
    const double* d = it.D;
    switch (it.Kind) {
      case EK_LINE: AddLineEntry(window, place(d[0], d[1]), place(d[2], d[3])); break;
      case EK_CIRCLE: AddCircleEntry(window, place(d[0], d[1]), d[2] * scale); break;
      case EK_ARC: {
        double start = d[3], end = d[4];
        if (turned) {
          start += angle;
          end += angle;
          if (start < -kTwoPi) {
            start += kTwoPi;
            end += kTwoPi;
          } else if (end > kTwoPi) {
            start -= kTwoPi;
            end -= kTwoPi;
          }
        }
        AddArcEntry(window, place(d[0], d[1]), d[2] * scale, start, end);
        break;
      }
      case EK_TEXT:
        AddTextEntry(window, place(d[0], d[1]), turned ? d[2] + angle : d[2],
                     PaperHeight(d[3] * scale, dim_scale), it.Text, it.Slant != 0);
        break;
      default: break;
    }
  }
}

}  // namespace qz
