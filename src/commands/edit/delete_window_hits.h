#pragma once
// Whether an element lies in an axis-parallel window: the test shared by the
// window trap, the window delete, the box copy and the stretch.
#include <cstdint>

namespace qz {

class TMDIChild;

/// Which command asks: the window trap takes images by their corners, the
/// window delete never takes them.
enum class WindowTestVariant : std::uint8_t { Trap, Delete };

/// True when a primitive of the window's current display list lies in the
/// window (left <= right, bottom <= top; the border counts as inside):
/// points and texts by their anchor, segments by any part, circles, discs
/// and arcs by sample points 0.087 rad apart. Other primitives are passed
/// over. Reads the list only.
bool ElementTouchesWindow(const TMDIChild& window, double left, double bottom, double right,
                          double top);

/// Whether element `index` counts as inside the window, by the rule of its
/// kind; complex kinds are expanded into the display list (which this
/// refills) and tested with ElementTouchesWindow. False for an index
/// outside the elements and for damaged curve or hatch references.
bool ElementInWindow(TMDIChild& window, int index, double left, double bottom, double right,
                     double top, WindowTestVariant variant);

}  // namespace qz
