#pragma once
// Commands that change dimensions already drawn: 4170 aligns dimension
// texts on a reference dimension, 4180 centres every text that lies within
// its span, 4190 hides or shows one extension line; and the explosion of a
// dimension into plain elements (the dimension edit dialog's 分解).

namespace qz {

class TMDIChild;

void AlignDimensionsCommand(TMDIChild& window, int event);
void CenterAllDimTextsCommand(TMDIChild& window, int event);
void RemoveExtensionLinesCommand(TMDIChild& window, int event);

/// Replaces dimension `index` by the lines, circles, arcs and texts it is
/// drawn with: two undo steps (the deletion, then the added elements).
void ExplodeDimension(TMDIChild& window, int index);

}  // namespace qz
