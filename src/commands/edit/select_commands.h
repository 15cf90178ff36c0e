#pragma once
// Trap marks, the selection of the editing commands: window, sort and
// toggle trap, release, and the delete, line-type and colour change of the
// trapped elements.
namespace qz {

class TMDIChild;

/// Clears the trap mark of every element of the drawing (all pages,
/// deleted or not); draws nothing.
void ClearTrapMarks(TMDIChild& window);

/// 7000: traps every element in a window; with Ctrl held at the second
/// corner, clears their marks instead.
void TrapCommand(TMDIChild& window, int event);
/// 7010: gives every element matching the picked one the opposite of its mark.
void SortTrapCommand(TMDIChild& window, int event);
/// 7030: toggles the mark of the picked element, or of its group on the current layer.
void ToggleTrapCommand(TMDIChild& window, int event);
/// 7040: after yes, clears every trap mark of the current page.
void ReleaseTrapCommand(TMDIChild& window, int event);
/// 7050: after yes, deletes the trapped elements in one undo step.
void DeleteTrappedCommand(TMDIChild& window, int event);
/// 7060: after yes, the trapped elements take the current width (and, below
/// kind 16, the current line type).
void TrapLineTypeCommand(TMDIChild& window, int event);
/// 7070: after yes, the trapped elements take the current colour.
void TrapColorCommand(TMDIChild& window, int event);

}  // namespace qz
