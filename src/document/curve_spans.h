#pragma once
// The spans of a curve element: each span between two of its points is a
// cubic Bezier whose controls follow the neighbouring points. The renderer
// draws them and the version-4 reader turns them into lines.
#include <array>

#include "document/element_records.h"

namespace qz {

/// The cubic Bezier (P1, C1, C2, P2) of the curve span from p1 to p2 with
/// neighbours p0 and p3. A neighbour on the far end of the span gives that
/// end's control on the span's own end.
std::array<tgDPoint, 4> CurveSpanControls(tgDPoint p0, tgDPoint p1, tgDPoint p2, tgDPoint p3);
tgDPoint BezierPoint(const std::array<tgDPoint, 4>& b, double t);

}  // namespace qz
