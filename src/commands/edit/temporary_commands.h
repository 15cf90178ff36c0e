#pragma once
// The temporary commands that interrupt the running drawing command and give
// it back when they end: the element clipboard (cut -2, copy -3, paste -4),
// the local origin (-5), attribute pick-up (-6) and the work offsets G55 to G59 (-55 to -59), with
// the table of the six work origins.
#include <array>

namespace qz {

class TMDIChild;

/// One work origin of the table below.
struct WorkOffsetEntry {
  unsigned char Set = 0;  ///< 1 once the origin is given
  double X = 0;
  double Y = 0;
  double Reserved = 0;
};
/// G54 to G59, indexed by the work-offset number minus 54. Lives for the
/// whole run and is shared by every drawing window; not saved with a drawing.
using WorkOffsetTable = std::array<WorkOffsetEntry, 6>;
WorkOffsetTable& WorkOffsets();
/// Clears all six entries and makes 54 the work offset in force.
void ClearWorkOffsets();

/// -2 and -3: ask the base point, write the trapped elements of the current
/// page (or, after a question, all of them) to the element clipboard file;
/// cut also deletes them as one undo step.
void CutCommand(TMDIChild& window, int event);
void CopyCommand(TMDIChild& window, int event);
/// -4: shows the clipboard's elements at the cursor and adds them at the
/// point given, as one undo step. A missing file is told and the command
/// waits for another point.
void PasteCommand(TMDIChild& window, int event);
/// -6: the picked element's line type, width and colour (and a text's size)
/// become the current ones.
void PickAttributesCommand(TMDIChild& window, int event);
/// -5: sets the local origin to the point given, or removes it for (0, 0).
void LocalOriginCommand(TMDIChild& window, int event);
/// -54 to -59: sets work origin G55 to G59 to the point given (G54 is set
/// by the machining start commands and ends at once here).
void WorkOffsetCommand(TMDIChild& window, int event);

/// Installs the state functions above.
void InstallTemporaryCommands();

}  // namespace qz
