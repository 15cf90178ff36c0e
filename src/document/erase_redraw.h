#pragma once
// What an undo or redo erased from a drawing window is drawn over again by
// the renderer (which sets the function when it connects to a window), so
// that the elements it crossed keep no gap.
#include <vector>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// Draws again, on the window, what lay under the erased elements (given as
/// they were drawn).
using RedrawUnderFunction = void (*)(TMDIChild& window, const std::vector<tgDrawBase>& erased);
void SetRedrawUnderFunction(RedrawUnderFunction f);
RedrawUnderFunction GetRedrawUnderFunction();

}  // namespace qz
