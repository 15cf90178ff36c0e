#pragma once
// The view of a drawing window: zoom and pixel offset mapping drawing
// millimetres (y upward) to window pixels (y downward), the grid-snapped
// inverse, zooming about the window centre, and Cohen-Sutherland clipping
// against the window's clip rectangle. Pixel positions stay doubles until
// drawn; every conversion to an integer pixel truncates toward zero.
#include <cstdint>

#include "document/element_records.h"
#include "document/page_view.h"

namespace qz {

class TMDIChild;

inline constexpr double kMinZoom = 1e-5;
inline constexpr double kMaxZoom = 10000.0;

/// Outcode bits of a window point against the clip rectangle.
enum ClipBits : std::uint8_t { CLIP_LEFT = 1, CLIP_RIGHT = 2, CLIP_TOP = 4, CLIP_BOTTOM = 8 };

/// A window position in pixels, not yet truncated.
struct ScreenPoint {
  double x = 0;
  double y = 0;
};

/// Sets the window's centre and clip rectangle for a client area of
/// width x height pixels: on creation the whole client rectangle, on a
/// resize (1, 0, width - 1, height - 1).
void SetClientArea(TMDIChild& window, int width, int height, bool resized);

/// Drawing point to window pixels, half a pixel added away from zero so
/// that truncating the result rounds.
ScreenPoint WorldToScreen(const TMDIChild& window, double x, double y);
/// The same without the half pixel.
ScreenPoint WorldToScreenExact(const TMDIChild& window, double x, double y);
/// Window pixel to drawing point.
tgDPoint ScreenToWorld(const TMDIChild& window, int px, int py);
/// Window pixel to the nearest grid point (halves away from zero).
tgDPoint ScreenToWorldSnapped(const TMDIChild& window, int px, int py);
/// Largest pan of a view, in pixels either way.
inline constexpr double kMaxViewOffset = 1e9;
/// New zoom keeping the drawing point under the window centre; outside
/// [1e-5, 10000], or when that point would lie more than kMaxViewOffset
/// pixels from the drawing origin, beeps, changes nothing and returns
/// false. Draws nothing.
bool SetZoomAt(TMDIChild& window, double zoom);
/// Outcode of a window point; a point on an edge is inside.
std::uint8_t ClipOutcode(const TMDIChild& window, double px, double py);
/// Clips a window-space segment in place; false (segment unchanged) when
/// nothing of it is inside. The ends may come back exchanged.
bool ClipLine(const TMDIChild& window, double& x1, double& y1, double& x2, double& y2);

}  // namespace qz
