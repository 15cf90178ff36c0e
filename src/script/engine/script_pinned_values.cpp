// Values pointed at across a call: pins, and removed values set aside while
// pinned (see script_pinned_values.h).
#include "script/engine/script_pinned_values.h"

#include <vector>

namespace qz::script {

namespace pins_detail {
thread_local constinit std::size_t tPinsHeld = 0;
thread_local constinit std::size_t tSetAsideCount = 0;
}  // namespace pins_detail

namespace {

using pins_detail::tPinsHeld;
using pins_detail::tSetAsideCount;

// Removed values that held a pin when they were removed.
thread_local std::vector<TScVariant*> tSetAside;
// While pins are held, the list is swept when it reaches this size (twice
// what the last sweep kept), so that values whose pins were let go without
// a sweep (UnpinValueKeeping) do not pile up.
thread_local std::size_t tSweepAt = 16;

// Whether v or anything it holds is pinned. Values nest at most a few
// hundred levels deep (the engine refuses deeper ones); past that the value
// is taken as pinned, which only keeps it a little longer.
bool HoldsPinnedValue(const TScVariant* v, int depth) {
  if (!v) return false;
  if (v->Pins != 0 || depth > 1024) return true;
  switch (KindOf(v)) {
    case vkArray:
    case vkRecord:
      if (const TScValueList* l = v->List())
        for (const TScVariant* e : *l)
          if (HoldsPinnedValue(e, depth + 1)) return true;
      return false;
    case vkVariantHolder:
      return HoldsPinnedValue(static_cast<const TScVariant*>(v->Ref1), depth + 1);
    default:
      return false;
  }
}

// Destroys what was set aside and holds no pin any more (everything when
// no pin is held).
void SweepSetAside() {
  std::vector<TScVariant*> keep;
  std::vector<TScVariant*> drop;
  for (TScVariant* v : tSetAside) (tPinsHeld != 0 && HoldsPinnedValue(v, 0) ? keep : drop).push_back(v);
  tSetAside.swap(keep);
  tSetAsideCount = tSetAside.size();
  tSweepAt = tSetAsideCount < 8 ? 16 : 2 * tSetAsideCount;
  // Destroyed after the list is settled: nothing here runs script code,
  // but the list must not change while it is walked.
  for (TScVariant* v : drop) DestroyCajVariant(v);
}

}  // namespace

void pins_detail::Sweep() { SweepSetAside(); }

void DropValue(TScVariant* v) {
  if (!v) return;
  if (tPinsHeld == 0) {
    if (tSetAsideCount != 0) SweepSetAside();
    DestroyCajVariant(v);
    return;
  }
  if (HoldsPinnedValue(v, 0)) {
    tSetAside.push_back(v);
    tSetAsideCount = tSetAside.size();
    if (tSetAsideCount >= tSweepAt) SweepSetAside();
    return;
  }
  DestroyCajVariant(v);
}

}  // namespace qz::script
