#include "platform/paint_messages.h"

#include <utility>

namespace platform {
namespace {

std::function<void()>& Pump() {
  static std::function<void()> pump;
  return pump;
}

}  // namespace

void ProcessPaintMessages() {
  if (Pump()) Pump()();
}

void SetPaintMessagePump(std::function<void()> pump) { Pump() = std::move(pump); }

}  // namespace platform
