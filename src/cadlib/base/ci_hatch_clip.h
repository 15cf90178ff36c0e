#pragma once
// Cutting one straight line against a set of closed polygons: the points
// where the line enters and leaves the filled region (the even-odd union of
// the polygons; pieces running along a polygon edge count as outside).
#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// One generated hatch line: its two ends and the base point of the pattern
/// line it belongs to (carried for the caller).
struct TLineWithBaseP {
  TF2DPoint Point1, Point2, BaseP;
};

/// Appends to `points` (records from GetMem, TF2DPoint each) the crossings
/// of the line with the polygons (a TList of TF2DPointList, nil entries and
/// empty polygons allowed), sorted along the line, so that new entries 0-1,
/// 2-3 ... enclose the inside pieces; a last unpaired entry is to be
/// ignored. Entries already in `points` are left alone.
void ParseLinesHatch(const TList* polygons, const TLineWithBaseP& line, TList* points);

}  // namespace cadlib
