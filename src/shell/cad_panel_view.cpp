#include "shell/cad_panel_view.h"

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
}

void TCADPanelView::AutoScale() {
  Panel.Resize(Width(), Height());
  Panel.FitToExtents();
  Repaint();
}

}  // namespace qz
