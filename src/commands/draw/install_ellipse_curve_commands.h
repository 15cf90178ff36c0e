#pragma once
// Puts the ellipse commands' state functions into the dispatch table by name.

namespace qz {

/// Installs the ellipse and circle-conversion commands (2060-2100) and the
/// curve-to-lines command (1160).
void InstallEllipseCurveCommands();

}  // namespace qz
