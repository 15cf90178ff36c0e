#pragma once
// Geometric drawing operations of the screen renderer: lines, rectangles,
// arcs and circles, ellipses, curves, hatchings, point marks and markers.
// Arguments are drawing millimetres and radians (counter-clockwise, end >=
// start); everything is transformed with the window's view, tested or
// clipped against its clip rectangle and drawn with its current pen on its
// current canvas. Element drawing operations return whether anything was
// visible.
#include <array>

#include "document/curve_spans.h"
#include "document/element_records.h"

namespace qz {

class TMDIChild;

bool DrawLine(TMDIChild& window, double x1, double y1, double x2, double y2);
/// Four lines between the opposite corners.
void DrawRect(TMDIChild& window, double x1, double y1, double x2, double y2);
/// Arc (a full circle for 0 to 2 pi); true when its box meets the clip rectangle.
bool DrawArc(TMDIChild& window, double cx, double cy, double radius, double startAngle,
             double endAngle);
/// Elliptic arc; axes are full lengths. True when any piece was drawn.
bool DrawEllipse(TMDIChild& window, double cx, double cy, double rotation, double majorAxis,
                 double minorAxis, double startAngle, double endAngle);
/// The curve through the first `count` points of curve block `block`.
bool DrawCurveElement(TMDIChild& window, int block, int count, bool closed);
/// Whether ellipses and curves under a pixel each way are drawn as one dot
/// (on unless switched off; tests and benchmarks compare both ways).
void SetSmallShapesAsDots(bool on);
/// Whether the steps of an ellipse or curve wholly inside the view go to
/// the canvas as one polyline when the pen allows it, instead of one line
/// each (the same pixels; on unless switched off, for tests that compare).
void SetStepsAsPolylines(bool on);
/// Every segment of hatch block `block`.
bool DrawHatchElement(TMDIChild& window, int block);
/// A point element's mark in the settings' PointSize.
bool DrawPointMark(TMDIChild& window, double x, double y);
void MarkRepairPoint(TMDIChild& window, double x, double y);
void MarkSnapPoint(TMDIChild& window, double x, double y);
void MarkDivisionPoint(TMDIChild& window, double x, double y);
void MarkHolePoint(TMDIChild& window, double x, double y, int paletteIndex);

}  // namespace qz
