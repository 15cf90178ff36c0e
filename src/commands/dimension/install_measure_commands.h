#pragma once
// Installs the measuring and analysis commands (8000-8060) and the commands
// that add or arrange dimensions (4150, 4170-4200) in the dispatch table.

namespace qz {

void InstallMeasureCommands();

}  // namespace qz
