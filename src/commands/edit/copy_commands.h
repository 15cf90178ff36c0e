#pragma once
// Single copy (7190), box copy (7210) and grid copy (7220): copies of
// existing elements onto the current page and layer, or onto a grid of offsets.
namespace qz {

class TMDIChild;

/// 7190: copies one picked element of another layer or page to the current page and layer.
void SingleCopyCommand(TMDIChild& window, int event);
/// 7210: copies the shown elements touching a window to the current page and layer.
void BoxCopyCommand(TMDIChild& window, int event);
/// 7220: copies the trapped elements onto an X by Y grid of offsets.
void GridCopyCommand(TMDIChild& window, int event);

}  // namespace qz
