#pragma once
// Installs the dimension commands' state functions in the dispatch table.
namespace qz {

void InstallDimensionCommands();

}  // namespace qz
