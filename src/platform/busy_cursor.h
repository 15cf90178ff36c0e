#pragma once
// The hourglass for the length of a piece of work.
#include "platform/application.h"
#include "platform/control.h"

namespace platform {

/// Shows the hourglass from its making to its end, then the cursor that
/// was shown before (work inside work keeps the hourglass to the end).
class BusyCursor {
 public:
  BusyCursor() : previous_(Screen::Cursor()) { Screen::SetCursor(crHourGlass); }
  ~BusyCursor() { Screen::SetCursor(previous_); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  int previous_;
};

}  // namespace platform
