// The panel's mouse: the middle button pans, the wheel zooms around the
// cursor, a move puts the cursor's drawing coordinates into the hint.
#include <cstdio>

#include "files/cadpanel/cad_panel.h"
#include "platform/dialogs.h"

namespace qz {

void TCADPanel::MouseDown(bool middle, int x, int y) {
  if (!MouseAction || !middle) return;
  anchorX_ = x;
  anchorY_ = y;
  Panning = true;
}

bool TCADPanel::MouseMove(int x, int y) {
  if (!MouseAction) return false;
  double wx, wy;
  ScreenToWorld(x, y, wx, wy);
  char text[96];
  std::snprintf(text, sizeof text, "X%.2f Y%.2f", wx, wy);
  Hint = text;
  if (!Panning) return false;
  PanX += x - anchorX_;
  PanY += y - anchorY_;
  anchorX_ = x;
  anchorY_ = y;
  return true;
}

void TCADPanel::MouseUp(bool middle) {
  if (MouseAction && middle) Panning = false;
}

bool TCADPanel::MouseWheel(int delta, int x, int y, bool& zoomed) {
  zoomed = false;
  if (!MouseAction) return false;
  if (!wheelToggle_) {
    wheelToggle_ = true;
    return true;
  }
  if (x < 0 || y < 0 || x >= clientWidth_ || y >= clientHeight_) return false;
  wheelToggle_ = false;
  const bool in = delta > 0;
  if ((!in && Scale < 0.00001) || (in && Scale > 10000)) {
    platform::Beep();
    return true;
  }
  // The point under the cursor stays where it is.
  PanX += cx_ - x;
  PanY += cy_ - y;
  SetScale(in ? Scale * 1.5 : Scale / 1.5);
  PanX += x - cx_;
  PanY += y - cy_;
  zoomed = true;
  return true;
}

}  // namespace qz
