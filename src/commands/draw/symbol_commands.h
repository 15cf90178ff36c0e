#pragma once
// Symbol commands (3000-3080): symbols placed from the symbol folder, moved,
// scaled, turned, placed at or swapped for other symbols, exploded into
// plain elements, and registered from the drawing as new symbol files.
#include <string>

namespace qz {

class TMDIChild;

/// The angle (radians) the place command uses, the scale of 3020 and the
/// angle of 3030: kept for the whole run of the program.
double& SymbolPlaceAngle();
double& SymbolScale();
double& SymbolRotation();

void PlaceSymbolCommand(TMDIChild& window, int event);          // 3000
void MoveSymbolCommand(TMDIChild& window, int event);           // 3010
void ScaleSymbolCommand(TMDIChild& window, int event);          // 3020
void RotateSymbolCommand(TMDIChild& window, int event);         // 3030
void TurnSymbolCommand(TMDIChild& window, int event);           // 3040, 3041
void PlaceSymbolAtSymbolCommand(TMDIChild& window, int event);  // 3050
void ReplaceSymbolCommand(TMDIChild& window, int event);        // 3060
void ExplodeSymbolCommand(TMDIChild& window, int event);        // 3070
void RegisterSymbolCommand(TMDIChild& window, int event);       // 3080

}  // namespace qz
