#include "kernel/base/curve_box.h"

#include <cmath>

#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {

int32_t SetParamSegmentIndex(CurveParam* param) {
  param->j = static_cast<int32_t>(std::trunc(param->t));
  return param->j;
}

CurveBox* NewBox(const Point2* min_corner, const Point2* max_corner) {
  auto* b = static_cast<CurveBox*>(KernelAlloc(sizeof(CurveBox)));
  if (!b) return nullptr;
  *b = {min_corner->x, min_corner->y, max_corner->x, max_corner->y};
  return b;
}

void FreeBox(CurveBox* box) { KernelFree(box); }

CurveBox* BoxUnion(const CurveBox* a, const CurveBox* b, CurveBox* out) {
  const CurveBox r{std::fmin(a->xmin, b->xmin), std::fmin(a->ymin, b->ymin), std::fmax(a->xmax, b->xmax),
                   std::fmax(a->ymax, b->ymax)};
  *out = r;
  return out;
}

CurveBox* CopyBox(const CurveBox* source, CurveBox* destination) {
  *destination = *source;
  return destination;
}

CurveBox* InflateBox(CurveBox* box, double d) {
  box->xmin -= d;
  box->ymin -= d;
  box->xmax += d;
  box->ymax += d;
  return box;
}

CurveBox* MakeBoxAround(CurveBox* box, const Point2* c, double w, double h) {
  const double hw = std::fabs(w) * 0.5, hh = std::fabs(h) * 0.5;
  const double cx = c ? c->x : 0.0, cy = c ? c->y : 0.0;
  *box = {cx - hw, cy - hh, cx + hw, cy + hh};
  return box;
}

CurveBox* BoxOfPoints(const Point2* points, int32_t count, CurveBox* box) {
  BoxFromPoint(box, &points[0]);
  for (int32_t i = 1; i < count; ++i) BoxAddPoint(box, &points[i]);
  return box;
}

Point2* BoxCentre(const CurveBox* b, Point2* out) {
  return MakePoint2((b->xmin + b->xmax) / 2.0, (b->ymin + b->ymax) / 2.0, out);
}

double BoxHalfPerimeter(const CurveBox* b) {
  return b ? std::fabs(b->xmin - b->xmax) + std::fabs(b->ymin - b->ymax) : 0.0;
}

double BoxWidth(const CurveBox* b) { return std::fabs(b->xmax - b->xmin); }
double BoxHeight(const CurveBox* b) { return std::fabs(b->ymax - b->ymin); }

int BoxContainsPoint(const CurveBox* b, const Point2* p, double m) {
  return (b->xmin - m <= p->x && p->x <= b->xmax + m && b->ymin - m <= p->y && p->y <= b->ymax + m) ? 1 : 0;
}

bool CurveListBox(const KernelList* curves, CurveBox* box) {
  ListNode* n = ListFirst(curves);
  if (!n) return false;
  CopyBox(&static_cast<const KernelCurve*>(n->data)->box, box);
  for (n = n->next; n; n = n->next) BoxAddBox(box, &static_cast<const KernelCurve*>(n->data)->box);
  return true;
}

bool CurveListExtendBox(const KernelList* curves, CurveBox* box) {
  ListNode* n = ListFirst(curves);
  if (!n) return false;
  for (; n; n = n->next) BoxAddBox(box, &static_cast<const KernelCurve*>(n->data)->box);
  return true;
}

}  // namespace kernel
