#pragma once
// Angular dimensions: the angle between two lines (4100) and the length of
// an arc (4110). Both add kind-22 records.
#include "document/element_records.h"

namespace qz {

class TMDIChild;

void DimAngleCommand(TMDIChild& window, int event);
void DimArcLengthCommand(TMDIChild& window, int event);

/// The geometry of an angle dimension between `line1` picked at `pick1` and
/// `line2` picked at `pick2`, whose lines meet at `c`, with the text at `t`:
/// values 0-7 are text position, centre, start and end angle (start <= end)
/// and the two extension start radii. Of the two wedges between the picked rays the dimension takes the
/// one that holds `t`: counter-clockwise from line 1 to line 2, or else from
/// line 2 round to line 1. `degrees` receives the measured angle.
DimGeometry AngleDimGeometry(const LineBody& line1, tgDPoint pick1, const LineBody& line2,
                             tgDPoint pick2, tgDPoint c, tgDPoint t, double& degrees);

}  // namespace qz
