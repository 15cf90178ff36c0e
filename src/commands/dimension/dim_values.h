#pragma once
// What every dimension command shares (the main window's arrow, decimals,
// centre and slant buttons are read from MainToolSwitches): the value formatter, text centring and span tests, the
// arrow-code mapping, and the common end of a dimension command (add the
// element, record it for undo, start over).
#include <cstdint>
#include <string>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// The value text: value x the main window's false-scale factor, rounded
/// half away from zero for DimRoundButton tag 0, fixed-point with 1-5
/// decimals for tags 1-5, empty for any other tag. `cut` removes trailing
/// zeros after the point, and the point when it becomes last.
std::string FormatDimValue(double value, bool cut);

/// a when |a - reference| < |b - reference|, otherwise b.
double NearerValue(double reference, double a, double b);

/// The feet of a linear dimension's extension lines on its dimension line.
void ExtensionFeet(const LinearDimBody& d, tgDPoint& a, tgDPoint& b);

/// Moves the text position of a linear dimension (kind 16 record) so that a
/// value text of `textBytes` bytes is centred on its dimension line and
/// never reads upside down.
void CenterLinearDimText(const TMDIChild& window, tgDrawBase& dim, int textBytes);
/// Moves the text position of an angular dimension (kind 22) to the middle
/// angle of its arc, keeping its radius.
void CenterAngularDimText(const TMDIChild& window, tgDrawBase& dim);
/// Whether the text position's foot lies strictly between the feet of the
/// two extension lines (true for a dimension line shorter than 0.00005).
bool LinearDimTextInSpan(const TMDIChild& window, const tgDrawBase& dim);
/// Whether the direction from the centre to the text lies strictly inside
/// the angle range.
bool AngularDimTextInSpan(const TMDIChild& window, const tgDrawBase& dim);

/// ArrowButton tag 1-8 to the arrow-head byte; any other tag gives 0.
int ArrowCodeFromButton(int tag);
/// Arrow-head byte to ArrowButton tag; a code without a tag gives 0.
int ArrowButtonFromCode(int code);

/// The common end of the dimension commands: adds a dimension of `kind`
/// (16-25) with the default dimension pen, the current width, geometry `g`
/// and value text `text` (empty deviations), drawn at once; records it with
/// undo op 0 and closes the step when recorded; then restarts the command
/// with event -1. Returns the new index or -1.
int CreateDimension(TMDIChild& window, int kind, const DimGeometry& g, const std::string& text);

}  // namespace qz
