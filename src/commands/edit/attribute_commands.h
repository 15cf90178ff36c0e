#pragma once
// Commands that change the line type, width, colour and text slant of
// existing elements to the main window's current attributes.
namespace qz {

class TMDIChild;

/// 6100: the picked element takes the current line type and width.
void ChangeLineTypeCommand(TMDIChild& window, int event);
/// 6110: the picked element takes the current colour (refused while AUTO).
void ChangeColorCommand(TMDIChild& window, int event);
/// 6120: after yes, every geometric element of the current line type on the
/// current page and layer takes the current colour.
void ChangeColorByLineTypeCommand(TMDIChild& window, int event);
/// 6130: every element of the picked element's colour takes the current colour.
void ChangeColorByReferenceCommand(TMDIChild& window, int event);
/// 6140: every element of the picked element's line type takes the current line type.
void ChangeLineTypeByReferenceCommand(TMDIChild& window, int event);
/// 6150: toggles the slant flag of the picked dimension or text.
void ChangeTextSlantCommand(TMDIChild& window, int event);

/// Whether elements of `kind` carry a slant flag (16-19, 21-25, 32, 33, 37, 39).
bool KindHasSlant(int kind);

}  // namespace qz
