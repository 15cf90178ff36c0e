#pragma once
#include <string>
#include <string_view>
#include <vector>
// Notes: placing them (5000) and changing the text, size, angle, font and
// arrow of picked annotations (5060-5140). State functions of (drawing
// window, CommandEvent) that CommandStep calls.
#include <string_view>

namespace qz {

class TMDIChild;

/// 5000: (the angle, when the settings ask for it,) position, text.
void NoteCommand(TMDIChild& window, int event);
/// 5060: new diameter of a picked balloon.
void BalloonDiameterCommand(TMDIChild& window, int event);
/// 5080: new text of a picked note, leader note, balloon or tolerance frame.
void ChangeNoteTextCommand(TMDIChild& window, int event);
/// 5090: the size box's size for every note picked.
void ChangeNoteSizeCommand(TMDIChild& window, int event);
/// 5100: an entered angle for every note picked.
void ChangeNoteAngleCommand(TMDIChild& window, int event);
/// 5120: the arrow button's arrow head for a picked annotation.
void ChangeArrowCommand(TMDIChild& window, int event);
/// 5130: the size box's size for every note of the current page.
void ChangeAllNoteSizesCommand(TMDIChild& window, int event);
/// 5140: the font box's font for every note picked.
void ChangeNoteFontCommand(TMDIChild& window, int event);
/// 5150: a multi-line note at a point, its lines and alignment from the
/// multi-line text dialog.
void MultiLineNoteCommand(TMDIChild& window, int event);

/// A multi-line note's text as the dialog's lines, and back (CR LF between lines).
std::vector<std::string> NoteLines(std::string_view text);
std::string JoinNoteLines(const std::vector<std::string>& lines);

/// The size of new notes: the size box read as a number; 3.2 (the box's
/// own default) when it holds none or a size not above 0.
double NoteSizeFromBox(std::string_view text);

}  // namespace qz
