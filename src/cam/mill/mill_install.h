#pragma once
// Installs the MILL commands and the contour offset commands as command
// state functions, with the seams the lower layers ask the milling job
// through; a program run starts without a job.

namespace qz {

void InstallMillCommands();

}  // namespace qz
