#pragma once
// Input shared by the machining commands.

namespace qz {

class TMDIChild;
struct CamJobState;

/// A point step of a machining command: a typed, snapped or free point as
/// given, a picked element's snap point; any other event beeps and gives
/// false.
bool TakeCamPoint(TMDIChild& window, int event, double& x, double& y);

/// A start command's work offset: G54 is the job's origin, set and in force.
void StartAtG54(CamJobState& job);

}  // namespace qz
