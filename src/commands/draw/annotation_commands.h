#pragma once
// The creating commands of the note tab and the mark tab that need no font
// or size: arrows with no, one or two bends, leader notes, balloons and
// geometric tolerance frames. State functions of (drawing window,
// CommandEvent) that CommandStep calls.

#include <string>

namespace qz {

class TMDIChild;

/// 5010: leader point, note position (typed or a free click), text.
void LeaderNoteCommand(TMDIChild& window, int event);
/// 5020: leader point (the arrow head), end.
void ArrowCommand(TMDIChild& window, int event);
/// 5030: leader point, bend, end.
void TwoSegmentArrowCommand(TMDIChild& window, int event);
/// 5040: leader point, two bends, end.
void ThreeSegmentArrowCommand(TMDIChild& window, int event);
/// 5050: leader point, centre, diameter (0.05-300), text ("lower,upper").
void BalloonCommand(TMDIChild& window, int event);
/// 5070: leader point, bend, frame position, datum text; the characteristic
/// is the tolerance button's choice.
void GeometricToleranceCommand(TMDIChild& window, int event);

/// The balloon diameter offered again (10 at the start of a run).
double& BalloonDiameter();

/// The text step of the annotation commands: its prompt, text input or a
/// picked text to copy, the quick texts in the input box's list.
void AskAnnotationText(TMDIChild& window, int prompt);
/// The entered text (event 1) or a picked annotation's text (event 4); an
/// empty one is reported with `invalidId`, one over 255 bytes with
/// `tooLongId` (`tooLongText` its default), and the input box gets the focus.
bool TakeAnnotationText(TMDIChild& window, int event, int invalidId, int tooLongId,
                        const char* tooLongText, std::string& text);

}  // namespace qz
