#pragma once
// Installs the state functions of break, corner and trim by their table names.
namespace qz {

void InstallTrimCommands();

}  // namespace qz
