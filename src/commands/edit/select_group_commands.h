#pragma once
// Groups: search, grouping of the trapped elements, ungrouping.
namespace qz {

class TMDIChild;

/// 7300: highlights the group of the picked element on the current layer.
void GroupSearchCommand(TMDIChild& window, int event);
/// 7310: after yes, the trapped elements of the current page and layer
/// become a new group (no undo).
void GroupCommand(TMDIChild& window, int event);
/// 7320: dissolves the group of the picked element on the current layer (no undo).
void UngroupCommand(TMDIChild& window, int event);

}  // namespace qz
