#include "kernel/loop/loop_orientation.h"

#include "kernel/base/curve_box.h"
#include "kernel/curve/ray_crossings.h"

namespace kernel {

namespace {
uint8_t Exchanged(uint8_t code) { return code == kCornerLeft ? kCornerRight : code == kCornerRight ? kCornerLeft : code; }
}  // namespace

double EdgeAreaTerm(const KernelEdge* e, const Point2* ref) {
  if (!e || !e->curve) return 0;
  const double a = CurveSweptArea(e->curve, ref);
  return e->direction == -1 ? -a : a;
}

double LoopListArea(const KernelList* loops) {
  double area = 0;
  for (ListNode* n = ListFirst(loops); n; n = n->next) area += LoopSignedArea(static_cast<KernelLoop*>(n->data));
  return area;
}

KernelList* ReversePathChain(KernelLoop* loop) {
  if (!loop) return nullptr;
  ListReverse(loop->edges);
  ListNode* first = ListFirst(loop->edges);
  if (first) {
    const auto* head = static_cast<const KernelEdge*>(first->data);
    const uint8_t head_code = head->corner;
    const double head_data[2] = {head->extra[0], head->extra[1]};
    for (ListNode* n = first; n; n = n->next) {
      auto* e = static_cast<KernelEdge*>(n->data);
      e->direction = -e->direction;
      if (n->next) {
        const auto* next = static_cast<const KernelEdge*>(n->next->data);
        e->corner = Exchanged(next->corner);
        e->extra[0] = next->extra[0];
        e->extra[1] = next->extra[1];
      } else {
        e->corner = Exchanged(head_code);
        e->extra[0] = head_data[0];
        e->extra[1] = head_data[1];
      }
    }
  }
  ListReverse(loop->marks);
  return loop->marks;
}

void ReverseLoops(KernelList* loops) {
  for (ListNode* n = ListFirst(loops); n; n = n->next) ReversePathChain(static_cast<KernelLoop*>(n->data));
}

void SetLoopOrientation(KernelLoop* loop, bool counter_clockwise) {
  if (!loop || !loop->closed) return;
  const bool is_ccw = LoopOrientation(loop) == 0;
  if (is_ccw != counter_clockwise) ReversePathChain(loop);
}

bool OrientOpenLoopToward(KernelLoop* loop, const Point2* p) {
  if (!loop || !p || loop->closed) return false;
  Point2 s, e;
  if (!LoopStartPoint(loop, &s) || !LoopEndPoint(loop, &e)) return false;
  if (!(Point2Distance(p, &e) < Point2Distance(p, &s))) return false;
  ReversePathChain(loop);
  return true;
}

}  // namespace kernel
