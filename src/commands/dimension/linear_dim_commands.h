#pragma once
// Horizontal (4000), vertical (4010) and distance (4020) dimensions between
// two elements or snapped points.
namespace qz {

class TMDIChild;

void DimHorizonCommand(TMDIChild& window, int event);
void DimVerticalCommand(TMDIChild& window, int event);
void DimDistanceCommand(TMDIChild& window, int event);

}  // namespace qz
