#pragma once
// Stretch (7180): moves the parts of the current page's elements that lie
// in a window by a typed displacement. Lines and linear dimensions move only
// their ends inside the window; other chosen elements move whole.
#include "appstate/text_utils.h"

namespace qz {

class TMDIChild;

/// Whether element `index` is chosen by the window `rect` (left, top,
/// right, bottom); sets the stretch marks of lines and linear dimensions.
/// May refill the display list.
bool StretchChooses(TMDIChild& window, int index, const TClipRect& rect);

/// 7180: stretches the current page by a window and a typed displacement.
void StretchCommand(TMDIChild& window, int event);

}  // namespace qz
