#pragma once
// Values pointed at across a call. An assignment's target found before its
// right side runs, a var parameter bound to an element, the record of a
// `with`: while such a holder points at a value, the value is pinned, and
// anything that removes values (SetArrayLength shrinking an array, an array
// or record assigned anew, an object destroyed) sets a removed value holding
// a pinned one aside instead of destroying it. What is set aside is
// destroyed once nothing in it is pinned any more (all of it when the
// thread holds no pin), so a write through a holder goes into the removed
// value and is lost, never into freed memory. With no pin held, values are
// destroyed at once, as always. The count is the thread's, so that a
// function of an attached unit removing a value of another engine sees the
// caller's pins.
#include <cstddef>

#include "script/engine/script_values.h"

namespace qz::script {

namespace pins_detail {
extern thread_local constinit std::size_t tPinsHeld;
extern thread_local constinit std::size_t tSetAsideCount;
void Sweep();
}  // namespace pins_detail

/// A value taken out of its array, record or object: destroyed, or set
/// aside while a pin is held inside it.
void DropValue(TScVariant* v);
/// Destroys what was set aside and holds no pin any more (after pins let
/// go with UnpinValueKeeping; an engine's Cleanup, before its types go).
inline void SettleSetAsideValues() {
  if (pins_detail::tSetAsideCount != 0) pins_detail::Sweep();
}

inline void PinValue(TScVariant* v) {
  ++v->Pins;
  ++pins_detail::tPinsHeld;
}
/// Lets go of a pin and destroys nothing yet: the caller goes on using a
/// value found inside the pinned one (what was set aside waits for the
/// next pin let go, the next removal with no pin held, or the engine's
/// Cleanup).
inline void UnpinValueKeeping(TScVariant* v) {
  if (v->Pins != 0) --v->Pins;
  if (pins_detail::tPinsHeld != 0) --pins_detail::tPinsHeld;
}
/// Lets go of a pin; what was set aside and holds no pin is destroyed.
inline void UnpinValue(TScVariant* v) {
  UnpinValueKeeping(v);
  SettleSetAsideValues();
}

inline bool AnyValuePinned() { return pins_detail::tPinsHeld != 0 || pins_detail::tSetAsideCount != 0; }

/// A pin for a scope; nothing when given nil.
class TValuePin {
 public:
  explicit TValuePin(TScVariant* v) : v_(v) {
    if (v_) PinValue(v_);
  }
  ~TValuePin() {
    if (v_) UnpinValue(v_);
  }
  TValuePin(const TValuePin&) = delete;
  TValuePin& operator=(const TValuePin&) = delete;

 private:
  TScVariant* v_;
};

}  // namespace qz::script
