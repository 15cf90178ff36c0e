#pragma once
// Dimensions of one element: chamfer (4030), diameter (4040, 4050),
// radius (4060, 4080), radius leader (4090), and the shortening of a radius
// dimension's leader (4070).
namespace qz {

class TMDIChild;

void DimChamferCommand(TMDIChild& window, int event);
/// Command 4040 makes a diameter dimension, 4050 a leader dimension.
void DimDiameterCommand(TMDIChild& window, int event);
/// Command 4080 sets the inner flag, 4060 does not.
void DimRadiusCommand(TMDIChild& window, int event);
void DimRadiusLeaderCommand(TMDIChild& window, int event);
void ShortenRadiusLeaderCommand(TMDIChild& window, int event);

}  // namespace qz
