#pragma once
// Installs the angle and arc-length dimension commands by name in the
// dispatch table.
namespace qz {

void InstallDimension2Commands();

}  // namespace qz
