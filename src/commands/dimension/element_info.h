#pragma once
// Command 8000: a report of one picked element (kind, index, coordinates,
// measures, attributes, page, layer and group) written to the top of the
// information editor (measure_report.h).
#include <string>

namespace qz {

class TMDIChild;

void ElementInfoCommand(TMDIChild& window, int event);

/// The report of element `index` (lines ending with CR LF); "" for a kind
/// that has none (leader notes, arrows, balloons, tolerance frames, ...).
std::string ElementInfoReport(const TMDIChild& window, int index);

/// "%.5f" with trailing zeros cut, one kept after the point: 12.0, 2.5.
std::string FormatReal5(double value);
/// Names of a line type, width and pen from the language table; "Unknown"
/// outside their ranges.
std::string LineTypeName(int type);
std::string LineWidthName(int width);
std::string ColorName(int pen);

}  // namespace qz
