#pragma once
// Scale (7140): enlarges or reduces the trapped elements of the current
// page about a base point by a typed factor; with the copy switch down it
// adds one scaled copy of each instead.
#include "commands/edit/transform_scheme.h"

namespace qz {

class TMDIChild;

/// The scale rule: points map to k p + (1 - k) base; radii, symbol scales,
/// ellipse axes and text sizes are multiplied by k; angles stay. Points,
/// lines, circles, arcs, symbols, ellipses, curves, hatchings, texts and
/// multi-line texts have a rule; other kinds keep their geometry.
TransformRule ScaleRule(double bx, double by, double k);

/// 7140: scales (or copies scaled) the trapped elements about a base point.
void ScaleCommand(TMDIChild& window, int event);

}  // namespace qz
