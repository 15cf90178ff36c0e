#pragma once
// Cubic splines that a DWG file keeps by their fit points only: the control
// points and knots of the curve through them, as the drawing's DXF form
// carries them (chord-length knots, no bending at the ends).
#include <vector>

#include "cadlib/base/ci_types.h"

namespace cadlib {

/// Fills `knots` (clamped, chord lengths) and `control` (fit count + 2
/// points) of the cubic through `fit` with zero second derivative at both
/// ends. False when there are fewer than two fit points or two of them
/// coincide (the chord lengths give no parameters).
bool FitPointsToControlPoints(const std::vector<TFPoint>& fit, std::vector<double>& knots,
                              std::vector<TFPoint>& control);

}  // namespace cadlib
