#pragma once
// Whether a drawing reaches its sheet: the elements printed as the print
// renderer prints them, onto a surface that only notes whether anything
// lands on the paper. A drawing that lies wholly off the paper at the
// page's scale and frame offset prints (and writes as PDF) a sheet that
// holds nothing of it; the print and PDF commands tell the user so instead.
#include "platform/canvas.h"
#include "render/print_renderer.h"

namespace qz {

class TMDIChild;

struct SheetReach {
  long Printable = 0;    ///< elements that would print (shown, not hidden, not construction lines)
  bool OnSheet = false;  ///< whether any of them draws on the paper
  /// Nothing of a drawing that has something to print lands on the paper.
  bool Missed() const { return Printable > 0 && !OnSheet; }
};

/// Prints the elements of `window` (of its current page only when
/// `currentPageOnly`; the title frame is left out) with `renderer`'s state
/// as PrintRenderer::PrintPage does, onto a surface of `sheet` (0.1 mm)
/// that notes what lands on it; stops at the first element that does.
/// The renderer's canvas is replaced for the call.
SheetReach ReachOfSheet(TMDIChild& window, PrintRenderer& renderer, TQZLine& line, platform::TSize sheet,
                        bool currentPageOnly);

}  // namespace qz
