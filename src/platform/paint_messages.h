#pragma once
// Painting in the middle of a long operation: what the window system has
// to paint is painted, the user's input waits, and no queued call runs.
#include <functional>

namespace platform {

/// Paints what waits to be painted; nothing without a widgetset.
void ProcessPaintMessages();
/// How the widgetset paints (nil: nothing); the widgetset sets it.
void SetPaintMessagePump(std::function<void()> pump);

}  // namespace platform
