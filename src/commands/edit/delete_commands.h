#pragma once
// The delete commands: 6070 deletes one picked element, 6080 the elements
// touching a window after a yes.
namespace qz {

class TMDIChild;

/// 6070: deletes the picked element (one undo step).
void DeleteCommand(TMDIChild& window, int event);
/// 6080: two corners, the chosen elements shown in colour 21, then yes
/// deletes them in one undo step and no redraws them in their own colours.
void BoxDeleteCommand(TMDIChild& window, int event);

}  // namespace qz
