#pragma once
// Step helpers shared by the drawing commands: the point rule, the pen of
// new elements, and the commit of added elements as one undo step.
#include <cstdint>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// PickMask and InputFlags of a point step (any snap target; pick, snap or typed x,y).
inline constexpr std::uint32_t kPointPickMask = 0x3F;
inline constexpr std::uint32_t kPointInputFlags = 0x11;

/// The point rule: events 1-3 give the entered point, event 4 the snap point
/// of the picked element; any other event beeps and gives false.
bool TakePoint(TMDIChild& window, int event, tgDPoint& point);

/// The main window's current line type and width (0 and 1 without one).
int CurrentLineType();
int CurrentWidth();

/// Adds a line with the default pen, `lineType` and the current width, and
/// records it with `op`; true when the record was taken.
bool AddAndRecordLine(TMDIChild& window, const tgDPoint& s, const tgDPoint& e, int lineType,
                      std::uint8_t op);
/// Records `index` with undo op 0 and closes the step when it was taken
/// (nothing for a failed add, index -1).
void RecordSingle(TMDIChild& window, int index);

/// The picked element, or null when PickState names none.
const tgDrawBase* PickedElement(const TMDIChild& window);

/// Draws element `index` in `colour` through the window's redraw hook
/// (17, the background, erases it).
void RedrawElementOf(TMDIChild& window, int index, int colour);

/// Shows `id` with its default text through the error message box.
void ShowDrawError(int id, const char* utf8Default);

}  // namespace qz
