#pragma once
// Installs the measuring and analysis commands (8010-8060) in the dispatch
// table.

namespace qz {

void InstallMeasureCommands();

}  // namespace qz
