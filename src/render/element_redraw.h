#pragma once
// Drawing one element in a chosen palette colour, and the table of how each
// element kind is drawn (shared with the page repaint).
#include <cstdint>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// Draws element `index` on the window's current canvas in palette colour
/// `colour` (17 erases) and stores its visible-when-last-drawn flag. With
/// `highlight` the pen is solid, the element's width + 1. Without it the
/// element's place is first cleared at that width (a highlight leaves no
/// rim), then it is drawn with its own line type and width; a trapped
/// element is drawn in 20 unless the colour is 17 or 21.
void RedrawElement(TMDIChild& window, int index, int colour, bool highlight);
/// Draws an element with the window's current pen by its kind: 1 or 0 for
/// visible or not, -1 for a kind that has no drawing.
int DrawElementShape(TMDIChild& window, const tgDrawBase& e);

}  // namespace qz
