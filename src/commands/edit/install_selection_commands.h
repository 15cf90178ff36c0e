#pragma once
// Installs the selection, delete and attribute commands' state functions.
namespace qz {

/// Installs, by name, the state functions of the trap, group, delete and
/// attribute change commands; the entry point calls it once at start-up.
void InstallSelectionCommands();

}  // namespace qz
