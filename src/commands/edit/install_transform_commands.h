#pragma once
// Installs the move, rotate, mirror and copy commands' state functions.

namespace qz {

/// Installs, by name, the state functions of move, base move, rotate,
/// mirror, single copy, contour copy, box copy and grid copy; called once at start-up.
void InstallTransformCommands();

}  // namespace qz
