#pragma once
// 6050 chamfer and 6060 fillet: the corner between two lines, circles or arcs
// is cut by a straight line of size C or rounded by an arc of radius R.

namespace qz {

class TMDIChild;

/// The chamfer size and the fillet radius, kept from one use to the next
/// (initially 10.0; only values in [0.00005, 1000] are taken).
extern double& ChamferSize;
extern double& FilletRadius;

void ChamferCommand(TMDIChild& window, int event);
void FilletCommand(TMDIChild& window, int event);

}  // namespace qz
