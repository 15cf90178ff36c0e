#pragma once
// Contour copy (7200): copies the lines and arcs of a chain found by the
// contour search onto the current page and layer. The search itself belongs
// to the milling subsystem, which connects it through ContourCopySearch.
#include <functional>
#include <vector>

namespace qz {

class TMDIChild;

/// The contour search as contour copy uses it. Empty members answer as
/// though no contour was found.
struct ContourCopySearch {
  /// StartContourSearch(window, element, pick x, pick y, a, b): starts the
  /// working contour at the picked element; 0 when none starts there.
  std::function<int(TMDIChild& window, int element, double x, double y, int a, int b)> Start;
  /// The element index of each entry of the window's working contour, in order.
  std::function<std::vector<int>(const TMDIChild& window)> ContourElements;
};

/// The one contour-search connection of contour copy (tests set and clear it).
ContourCopySearch& ContourCopySeam();

/// 7200: picks the first element of a chain on another layer, lets the
/// contour search follow it and copies its whole elements.
void ContourCopyCommand(TMDIChild& window, int event);

}  // namespace qz
