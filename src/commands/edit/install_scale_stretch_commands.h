#pragma once
// Installs the scale, offset and stretch commands' state functions.

namespace qz {

/// Installs, by name, the state functions of scale, offset and
/// stretch; called once at start-up.
void InstallScaleStretchCommands();

}  // namespace qz
