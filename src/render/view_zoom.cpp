// The zoom of a window's view, apart from the transform itself: a zoom
// out of range beeps, which the PDF writer (using the transform) never needs.
#include <cmath>

#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "render/view_transform.h"

namespace qz {

bool SetZoomAt(TMDIChild& window, double zoom) {
  // Below the smallest zoom only a zoom in is taken: the view of a huge
  // drawing fitted below it can be enlarged.
  const bool in = zoom > window.Scale && zoom >= kMinViewScale;
  if (!((zoom >= kMinZoom || in) && zoom <= kMaxZoom)) {
    platform::Beep();
    return false;
  }
  const tgDPoint w = ScreenToWorld(window, window.ViewCentre[0], window.ViewCentre[1]);
  const double old = window.Scale;
  window.Scale = zoom;
  const ScreenPoint s = WorldToScreen(window, w.x, w.y);
  const double ox = std::trunc(window.ViewCentre[0] - (s.x - window.ViewOffset[0]));
  const double oy = std::trunc(window.ViewCentre[1] - (s.y - window.ViewOffset[1]));
  // The pan is held in whole pixels within +-1e9 (so that adding the
  // centre and a pixel stays within integers): a zoom that would put the
  // point under the centre further off is refused like one out of range.
  if (!(std::fabs(ox) <= kMaxViewOffset && std::fabs(oy) <= kMaxViewOffset)) {
    window.Scale = old;
    platform::Beep();
    return false;
  }
  window.ViewOffset[0] = static_cast<std::int32_t>(ox);
  window.ViewOffset[1] = static_cast<std::int32_t>(oy);
  return true;
}

}  // namespace qz
