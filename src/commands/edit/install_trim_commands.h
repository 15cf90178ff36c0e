#pragma once
// Installs the state functions of adjust, multi-adjust, break, corner and trim by their table names.
namespace qz {

void InstallTrimCommands();

}  // namespace qz
