#pragma once
// Installs the drawing commands' state functions in the command table.

namespace qz {

/// Installs, by name, the state functions of the line, point, circle and
/// arc commands; the entry point calls it once at start-up.
void InstallDrawCommands();

}  // namespace qz
