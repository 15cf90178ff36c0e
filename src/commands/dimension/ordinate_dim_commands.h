#pragma once
// Dimensions against one reference given once per run: coordinates from an
// origin (4120), running distances from a start point (4130; horizontal,
// vertical or parallel by the image of the running-dimension button) and
// distances from a horizontal or vertical base line (4140). After each dimension the command asks for the next point.
namespace qz {

class TMDIChild;

void DimCoordinateCommand(TMDIChild& window, int event);
void DimRunningCommand(TMDIChild& window, int event);
void DimBaselineCommand(TMDIChild& window, int event);

}  // namespace qz
