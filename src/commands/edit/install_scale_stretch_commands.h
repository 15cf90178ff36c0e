#pragma once
// Installs the scale and offset commands' state functions.

namespace qz {

/// Installs, by name, the state functions of scale and offset; called once at start-up.
void InstallScaleStretchCommands();

}  // namespace qz
