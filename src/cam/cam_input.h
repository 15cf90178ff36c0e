#pragma once
// Input shared by the machining commands.

namespace qz {

class TMDIChild;
struct CamJobState;
struct NcNumberFormat;

/// A point step of a machining command: a typed, snapped or free point as
/// given, a picked element's snap point; any other event beeps and gives
/// false.
bool TakeCamPoint(TMDIChild& window, int event, double& x, double& y);

/// A start command's job: stages cleared, the post's number format, the
/// origin at the window's user origin (else 0,0) with the tool there, and
/// G54 that origin, set and in force.
CamJobState& StartCamJob(const TMDIChild& window, const NcNumberFormat& format);

}  // namespace qz
