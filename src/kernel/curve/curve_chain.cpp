#include "kernel/curve/curve_chain.h"

#include <cmath>

#include "kernel/curve/curve_eval.h"

namespace kernel {

bool CurveStartPointFn(const void* curve, Point2* out) {
  return CurveStartPoint(static_cast<const KernelCurve*>(curve), out);
}

bool CurveEndPointFn(const void* curve, Point2* out) {
  return CurveEndPoint(static_cast<const KernelCurve*>(curve), out);
}

KernelList* ChainCurvesGap(KernelList* source, EndPointFn start_fn, EndPointFn end_fn, uint8_t keep_direction,
                           KernelList* target, double* gap, void** before, void** after) {
  if (!target) target = ListCreate();
  if (!target) return nullptr;
  double largest = 0;
  if (before) *before = nullptr;
  if (after) *after = nullptr;
  KernelList* work = source;
  KernelList* own = nullptr;
  if (target == source) {
    own = ListCreate();
    if (!own) return target;  // cannot reorder: the list stays as it was
    ListConcat(own, source);
    work = own;
  }
  if (work && work->first) {
    void* first = work->first->data;
    Point2 s{0, 0}, e{0, 0};
    start_fn(first, &s);
    end_fn(first, &e);
    ListAppend(target, first);
    ListRemoveNode(work, work->first);
    void* last_placed = first;
    while (work->first) {
      ListNode* best = nullptr;
      double best_d = 0;
      bool front = false;
      Point2 new_end{0, 0};
      for (ListNode* n = work->first; n; n = n->next) {
        Point2 rs{0, 0}, re{0, 0};
        start_fn(n->data, &rs);
        end_fn(n->data, &re);
        auto offer = [&](double d, bool at_front, const Point2& ne) {
          if (!best || d < best_d) {
            best = n;
            best_d = d;
            front = at_front;
            new_end = ne;
          }
        };
        offer(Point2Distance(&e, &rs), false, re);
        offer(Point2Distance(&s, &re), true, rs);
        if (!keep_direction) {
          offer(Point2Distance(&e, &re), false, rs);
          offer(Point2Distance(&s, &rs), true, re);
        }
      }
      if (best_d > largest) {
        largest = best_d;
        if (before) *before = last_placed;
        if (after) *after = best->data;
      }
      ListPush(target, best->data, front ? 1 : 0);
      if (front) s = new_end;
      else e = new_end;
      last_placed = best->data;
      ListRemoveNode(work, best);
    }
  }
  ListDestroy(own);
  if (gap) *gap = largest;
  return target;
}

KernelList* ChainCurves(KernelList* source, EndPointFn start_fn, EndPointFn end_fn, uint8_t keep_direction,
                        KernelList* target) {
  return ChainCurvesGap(source, start_fn, end_fn, keep_direction, target, nullptr, nullptr, nullptr);
}

double ChainLargestGap(const KernelList* source, EndPointFn start_fn, EndPointFn end_fn, void** before,
                       void** after) {
  KernelList* copy = ListCopy(source);
  if (!copy) return 0;
  double gap = 0;
  ChainCurvesGap(copy, start_fn, end_fn, 0, copy, &gap, before, after);
  ListDestroy(copy);
  return gap;
}

}  // namespace kernel
