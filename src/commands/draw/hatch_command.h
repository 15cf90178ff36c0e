#pragma once
// 6090 hatching: the region bounded by a group of lines, circles and arcs is
// filled with parallel lines one pitch apart (even-odd rule).
#include <vector>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

enum class HatchStatus {
  Made,                  ///< `segments` holds the hatch (possibly none)
  TooManyCrossings,      ///< a scan line crossed the boundary more than 31 times
  TooManySegments,       ///< the hatch would need 1000 segments or more
  Open,                  ///< scan lines with an odd number of crossings ran on for more than a pitch
};

/// The hatch lines of the region bounded by `boundary` (lines, circles and
/// arcs; other kinds are ignored) at `angleDegrees`, `pitch` apart. Scan
/// lines start one pitch in from the boundary point farthest in the
/// direction angle - 90 degrees; a scan line through a joint or a touching
/// point, or with an odd number of crossings, is moved on by 1% of the pitch.
/// Ends that miss each other by little are passed over that way; an
/// outline open so wide that odd scan lines follow one another across more
/// than a pitch gives `Open` (no segments): no hatch line can close it.
HatchStatus HatchRegion(const std::vector<const tgDrawBase*>& boundary, double angleDegrees,
                        double pitch, tgP2Array& segments);

/// The hatch angle (degrees) and pitch the command offers again.
double& HatchAngle();
double& HatchPitch();

void HatchCommand(TMDIChild& window, int event);

}  // namespace qz
