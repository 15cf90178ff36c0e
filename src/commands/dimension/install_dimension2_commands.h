#pragma once
// Installs the angle, arc-length, coordinate, running and baseline
// dimension commands by name in the dispatch table.
namespace qz {

void InstallDimension2Commands();

}  // namespace qz
