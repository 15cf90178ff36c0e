#include "shell/dialogs/cad_panel_view.h"

#include "platform/canvas.h"

namespace qz {

TCADPanelView::TCADPanelView(platform::Component* owner) : platform::PaintBox(owner) {
  Panel.ShowGrid = false;
  OnPaint = [this](platform::Component*) {
    if (platform::Canvas* canvas = GetCanvas()) {
      Panel.Resize(Width(), Height());
      Panel.Paint(*canvas);
    }
  };
  // The preview zooms with the wheel about the pointer and pans while the
  // middle button is held, as the open dialog's preview does.
  OnMouseDown = [this](platform::Component*, platform::MouseButton b, platform::ShiftState, int x, int y) {
    last_ = {x, y};
    Panel.MouseDown(b == platform::MouseButton::mbMiddle, x, y);
    SetCursor(Panel.Panning ? platform::crSizeAll : platform::crDefault);
  };
  OnMouseMove = [this](platform::Component*, platform::ShiftState, int x, int y) {
    last_ = {x, y};
    if (Panel.MouseMove(x, y)) Repaint();
    SetHint(Panel.Hint);
  };
  OnMouseUp = [this](platform::Component*, platform::MouseButton b, platform::ShiftState, int, int) {
    Panel.MouseUp(b == platform::MouseButton::mbMiddle);
    SetCursor(platform::crDefault);
  };
  OnMouseWheel = [this](platform::Component*, platform::ShiftState, int delta, platform::TPoint, bool& handled) {
    // The panel acts on every second notification: a notch is both.
    bool zoomed = false, second = false;
    Panel.MouseWheel(delta, last_.x, last_.y, zoomed);
    Panel.MouseWheel(delta, last_.x, last_.y, second);
    if (zoomed || second) Repaint();
    handled = true;
  };
}

void TCADPanelView::AutoScale() {
  Panel.Resize(Width(), Height());
  Panel.FitToExtents();
  Repaint();
}

}  // namespace qz
