#pragma once
// Dimensions against one reference given once per run: coordinates from an
// origin (4120) and distances from a horizontal or vertical base line
// (4140). After each dimension the command asks for the next point.
namespace qz {

class TMDIChild;

void DimCoordinateCommand(TMDIChild& window, int event);
void DimBaselineCommand(TMDIChild& window, int event);

}  // namespace qz
