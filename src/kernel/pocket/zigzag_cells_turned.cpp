#include "kernel/pocket/zigzag_cells_turned.h"

#include <vector>

#include "kernel/loop/loop_transform.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/pocket/zigzag_cells.h"

namespace kernel {

KernelList* ZigzagCellsTurned(const KernelProfile* given, uint32_t mask, KernelList* out) {
  const auto* outer = given ? static_cast<const KernelLoop*>(ListFirstData(given->loops)) : nullptr;
  if (!outer) return nullptr;
  KernelProfile* profile = CopyProfile(given);
  if (!profile) return nullptr;
  const Point2 c{(outer->box.xmin + outer->box.xmax) / 2, (outer->box.ymin + outer->box.ymax) / 2};
  for (ListNode* ln = ListFirst(profile->loops); ln; ln = ln->next) {
    auto* loop = static_cast<KernelLoop*>(ln->data);
    // The cell marks are the cutting's own.
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
      static_cast<KernelEdge*>(n->data)->flags &= ~(kCellBridge | kCellBridgeBottom | kCellBridgeTop);
    RotateLoopCS(loop, &c, -1, 0);
  }
  std::vector<TurningEvent> events = CollectTurningEvents(profile, mask);
  CastCellRays(profile, &events);
  const bool created = out == nullptr;
  if (created && !(out = ListCreate())) {
    FreeProfile(profile);
    return nullptr;
  }
  const bool cut = CutIntoCells(profile, events, out);
  FreeProfile(profile);
  if (!cut) {
    if (created) ListDestroyWith(out, FreeLoopData);
    return nullptr;
  }
  return out;
}

}  // namespace kernel
