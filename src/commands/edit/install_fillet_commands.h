#pragma once
// Installs the state functions of chamfer and fillet by their table names.
namespace qz {

void InstallFilletCommands();

}  // namespace qz
