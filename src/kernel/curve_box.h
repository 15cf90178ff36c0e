// Operations on CurveBox: building, growing, uniting, overlap tests and the
// box of a list of curves. Work in place; return the box.
#pragma once

#include "kernel/curve_records.h"
#include "kernel/kernel_list.h"
#include "kernel/point2.h"

namespace kernel {

CurveBox* NewBox(const Point2* min_corner, const Point2* max_corner);
void FreeBox(CurveBox* box);
CurveBox* BoxFromPoint(CurveBox* box, const Point2* p);
CurveBox* BoxAddPoint(CurveBox* box, const Point2* p);
CurveBox* BoxAddBox(CurveBox* box, const CurveBox* other);
CurveBox* BoxUnion(const CurveBox* a, const CurveBox* b, CurveBox* out);
CurveBox* CopyBox(const CurveBox* source, CurveBox* destination);
CurveBox* InflateBox(CurveBox* box, double distance);
/// |width| x |height| about the centre (the origin for null).
CurveBox* MakeBoxAround(CurveBox* box, const Point2* centre, double width, double height);
CurveBox* BoxOfPoints(const Point2* points, int32_t count, CurveBox* box);
Point2* BoxCentre(const CurveBox* box, Point2* out);
double BoxHalfPerimeter(const CurveBox* box);
double BoxWidth(const CurveBox* box);
double BoxHeight(const CurveBox* box);
/// Touching boxes, or boxes apart by exactly the margin, overlap.
bool BoxesOverlapBy(const CurveBox* a, const CurveBox* b, double margin);
bool BoxesOverlap(const CurveBox* a, const CurveBox* b);
bool BoxesOverlapWithin(const CurveBox* a, const CurveBox* b, double distance);
int BoxContainsPoint(const CurveBox* box, const Point2* p, double margin);
/// Box of a list of KernelCurve; false (box untouched) for an empty list.
bool CurveListBox(const KernelList* curves, CurveBox* box);
bool CurveListExtendBox(const KernelList* curves, CurveBox* box);

}  // namespace kernel
