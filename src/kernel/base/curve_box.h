// Operations on CurveBox: building, growing, uniting, overlap tests and the
// box of a list of curves. Work in place; return the box.
#pragma once

#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"
#include "kernel/base/point2.h"

namespace kernel {

CurveBox* NewBox(const Point2* min_corner, const Point2* max_corner);
void FreeBox(CurveBox* box);
// The small ones are inline: every curve box and box test goes through them.
inline CurveBox* BoxFromPoint(CurveBox* box, const Point2* p) {
  *box = {p->x, p->y, p->x, p->y};
  return box;
}

inline CurveBox* BoxAddPoint(CurveBox* box, const Point2* p) {
  if (p->x < box->xmin) box->xmin = p->x;
  else if (p->x > box->xmax) box->xmax = p->x;
  if (p->y < box->ymin) box->ymin = p->y;
  else if (p->y > box->ymax) box->ymax = p->y;
  return box;
}

inline CurveBox* BoxAddBox(CurveBox* box, const CurveBox* o) {
  if (o->xmin < box->xmin) box->xmin = o->xmin;
  if (o->xmax > box->xmax) box->xmax = o->xmax;
  if (o->ymin < box->ymin) box->ymin = o->ymin;
  if (o->ymax > box->ymax) box->ymax = o->ymax;
  return box;
}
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
inline bool BoxesOverlapBy(const CurveBox* a, const CurveBox* b, double m) {
  if (b->xmin - m > a->xmax) return false;
  if (a->xmin - m > b->xmax) return false;
  if (b->ymin - m > a->ymax) return false;
  if (a->ymin - m > b->ymax) return false;
  return true;
}
inline bool BoxesOverlap(const CurveBox* a, const CurveBox* b) { return BoxesOverlapBy(a, b, CoarseTolerance()); }
inline bool BoxesOverlapWithin(const CurveBox* a, const CurveBox* b, double distance) {
  return BoxesOverlapBy(a, b, distance + CoarseTolerance());
}
int BoxContainsPoint(const CurveBox* box, const Point2* p, double margin);
/// Box of a list of KernelCurve; false (box untouched) for an empty list.
bool CurveListBox(const KernelList* curves, CurveBox* box);
bool CurveListExtendBox(const KernelList* curves, CurveBox* box);

}  // namespace kernel
