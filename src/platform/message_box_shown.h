#pragma once
// Whether a message box is up: controls that take typed keys refuse them
// meanwhile, so that keys typed while the box is shown (or queued before it
// came up) do not pile onto what the box is about.

namespace platform {

/// True from the showing of a message box to its answer.
bool MessageBoxShown();

}  // namespace platform
